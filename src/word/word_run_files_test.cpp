#include "word/word_run_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/fakes.h"

namespace ormi::word {
namespace {

// A file service in memory that stages copies: a new output's staged copy is
// nowhere in `files` until it is replaced or put in place; an existing
// output's is in place at once.
class StagingFiles : public testing::MemoryFileSystem {
 public:
  std::unique_ptr<StagedCopy> StageCopy(const std::u16string& from,
                                        const std::u16string& to) override {
    if (files.count(from) == 0) return nullptr;
    if (files.count(to) != 0) files[to] = files[from];
    return std::make_unique<Staged>(*this, to, files[from]);
  }

 private:
  class Staged : public StagedCopy {
   public:
    Staged(StagingFiles& owner, std::u16string target, std::string bytes)
        : owner_(owner), target_(std::move(target)), bytes_(std::move(bytes)) {}
    ~Staged() override {
      if (!replaced_) owner_.files[target_] = bytes_;
    }
    const std::string& Bytes() const override { return bytes_; }
    FileStatus Replace(std::string_view bytes) override {
      owner_.files[target_] = std::string(bytes);
      replaced_ = true;
      return {};
    }

   private:
    StagingFiles& owner_;
    std::u16string target_;
    std::string bytes_;
    bool replaced_ = false;
  };
};

// The copy is the output for the run's own reads and writes; any other use of
// the output's name, or the end of the run, puts it in place first.
TEST(WordRunFilesTest, TheCopyIsTheOutputUntilTheSaveOrAnyOtherUse) {
  struct {
    const char* name;
    std::function<void(WordRunFiles&)> use;
    std::string output;  // in the file service after the use, before the end
  } cases[] = {
      {"read", [](WordRunFiles& f) { EXPECT_EQ(f.ReadFile(u"out", kAnySize).bytes, "tpl"); }, ""},
      {"exists", [](WordRunFiles& f) { EXPECT_TRUE(f.FileExists(u"out")); }, ""},
      {"save", [](WordRunFiles& f) { EXPECT_TRUE(f.WriteFile(u"out", "merged")); }, "merged"},
      {"same file", [](WordRunFiles& f) { EXPECT_TRUE(f.SameFile(u"out", u"out")); }, "tpl"},
      {"copied from", [](WordRunFiles& f) { EXPECT_TRUE(f.CopyFile(u"out", u"x")); }, "tpl"},
      {"appended to", [](WordRunFiles& f) { EXPECT_TRUE(f.OpenForAppend(u"out", false).file); },
       "tpl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StagingFiles files;
    files.files[u"in"] = "tpl";
    {
      WordRunFiles run(files);
      run.StageCopyTo(u"out");
      ASSERT_TRUE(run.CopyFile(u"in", u"out"));
      EXPECT_EQ(files.files.count(u"out"), 0u);
      c.use(run);
      EXPECT_EQ(files.files.count(u"out") ? files.files[u"out"] : "", c.output);
    }
    EXPECT_EQ(files.files[u"out"], c.output.empty() ? "tpl" : c.output);
  }
}

// Over an output that exists, and where the service does not stage, the copy
// is made at once.
TEST(WordRunFilesTest, WithoutStagingTheCopyIsMadeAtOnce) {
  StagingFiles staging;
  staging.files[u"in"] = "tpl";
  staging.files[u"out"] = "earlier";
  testing::MemoryFileSystem plain;
  plain.files[u"in"] = "tpl";
  for (testing::MemoryFileSystem* files :
       {static_cast<testing::MemoryFileSystem*>(&staging), &plain}) {
    WordRunFiles run(*files);
    run.StageCopyTo(u"out");
    ASSERT_TRUE(run.CopyFile(u"in", u"out"));
    EXPECT_EQ(files->files[u"out"], "tpl");
  }
}

}  // namespace
}  // namespace ormi::word
