// The registry reads of editor detection against the system's registry: values
// of each type written under a key of the test's own and read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/registry.h"
#include "platform/test_system.h"

namespace ormi {
namespace {

// A key "Software\ORMI tests\<process id>" under `root`, removed when done.
class TestKey {
 public:
  // The process id in the name keeps test runs going on at the same time apart. Failure to create
  // the key is only recorded, so that each test can choose between failing and being skipped.
  explicit TestKey(HKEY root)
      : root_(root), name_("Software\\ORMI tests\\" + std::to_string(testing::ThisProcessId())) {
    created_ = RegCreateKeyExA(root_, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                               nullptr) == ERROR_SUCCESS;
  }
  ~TestKey() {
    if (!created_) return;
    RegCloseKey(key_);
    // Deletes this process's key with its values; the parent "ORMI tests", which other runs share,
    // stays.
    RegDeleteTreeA(root_, name_.c_str());
  }
  bool Created() const { return created_; }
  const std::string& Name() const { return name_; }
  void Set(const char* value, DWORD type, const void* data, DWORD size) {
    // A failed ASSERT_EQ returns from Set alone; the calling test is marked failed but goes on.
    ASSERT_EQ(RegSetValueExA(key_, value, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
  }

 private:
  HKEY root_;
  std::string name_;
  // Open only while `created_` is true.
  HKEY key_ = nullptr;
  bool created_ = false;
};

TEST(RegistryTest, EachTypeReadsAsEditorDetectionReadsIt) {
  TestKey key(HKEY_CURRENT_USER);
  ASSERT_TRUE(key.Created());
  // Longer than the 1024 bytes the reader has room for.
  const std::string long_text(1500, 'a');
  const DWORD one = 1, word = 0x12345678, zero = 0;
  const unsigned char binary[] = {1, 2, 3};
  // sizeof a literal counts its final zero, so the text is stored terminated, as the reader
  // expects to find it.
  key.Set("Path", REG_SZ, "C:\\Program Files\\Office\\", sizeof "C:\\Program Files\\Office\\");
  key.Set("Accented", REG_SZ, "C:\\Citt\xE0", sizeof "C:\\Citt\xE0");  // ANSI (Windows-1252)
  // One byte, the final zero alone, which leaves nothing once dropped.
  key.Set("Empty", REG_SZ, "", 1);
  key.Set("One", REG_DWORD, &one, sizeof one);
  // The highest byte is 0x12, not zero, so all four bytes survive and give eight digits.
  key.Set("Word", REG_DWORD, &word, sizeof word);
  key.Set("Zero", REG_DWORD, &zero, sizeof zero);
  key.Set("Binary", REG_BINARY, binary, sizeof binary);
  // REG_EXPAND_SZ is a type of its own, so it reads as empty text, neither expanded nor returned
  // as written.
  key.Set("Expand", REG_EXPAND_SZ, "%SystemRoot%", sizeof "%SystemRoot%");
  key.Set("Long", REG_SZ, long_text.c_str(), static_cast<DWORD>(long_text.size() + 1));
  struct {
    const char* value;
    std::u16string read;
  } cases[] = {
      {"Path", u"C:\\Program Files\\Office\\"},
      {"Accented", u"C:\\Citt\u00E0"},
      {"Empty", u""},
      {"One", u"&h001"},  // the last byte, a zero, dropped as a text's
      {"Word", u"&h12345678"},
      {"Zero", u"&h000"},
      {"Binary", u""},
      {"Expand", u""},
      {"Long", u""},  // over 1024 bytes
      {"Missing", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(QueryRegistryValue(RegistryRoot::kCurrentUser, key.Name(), c.value), c.read);
  }
  // Here the key itself is missing, so opening it fails, whereas the "Missing" row above lacks
  // only the value.
  EXPECT_EQ(QueryRegistryValue(RegistryRoot::kCurrentUser, key.Name() + "\\Missing", "Path"), u"");
}

TEST(RegistryTest, TheApplicationPathKeysAreReadUnderTheMachinesRoot) {
  TestKey key(HKEY_LOCAL_MACHINE);
  // Writing under this root usually takes administrator rights, so their absence skips the test
  // instead of failing it.
  if (!key.Created()) GTEST_SKIP() << "this user may not write under HKEY_LOCAL_MACHINE";
  key.Set("Path", REG_SZ, "C:\\Office", sizeof "C:\\Office");
  EXPECT_EQ(QueryRegistryValue(RegistryRoot::kLocalMachine, key.Name(), "Path"), u"C:\\Office");
  // The same key name under the other root must give nothing, which shows that `root` is obeyed.
  // This relies on the test above having removed its key of that name.
  EXPECT_EQ(QueryRegistryValue(RegistryRoot::kCurrentUser, key.Name(), "Path"), u"");
}

}  // namespace
}  // namespace ormi
