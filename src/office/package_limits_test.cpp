/*
 * Checks the whole-package check and the per-entry rule against tables of cases. Package()
 * deflates each entry and writes the local records, then the central directory, then the end
 * record; the first test feeds the result to PackageWithinLimits. The second test passes plain
 * numbers to PackageEntryAllowed, so sizes of hundreds of MiB need no data.
 */
#include "office/package_limits.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ormi {
namespace {

// One entry of a package built byte by byte, so that its headers can lie:
// `declared` in place of the true inflated size when it is set.
struct Entry {
  std::string name;
  std::string data;
  // Negative means the headers give the true size; 0 would be a declared size of its own.
  std::int64_t declared = -1;
};

// Low byte first, as zip stores its integers: 0x0102 gives the bytes 02 01.
void Put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half first, so 0x04034B50 comes out as 50 4B 03 04, the "PK" signature that
// PackageWithinLimits looks for.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string Deflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give raw deflate without zlib header or trailer, the form in which zip
  // entries hold their data.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves enough room for a single Z_FINISH call to take the whole input; the unused
  // tail is cut off afterwards.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Package(const std::vector<Entry>& entries) {
  std::string out, central;
  for (const Entry& e : entries) {
    const std::string packed = Deflate(e.data);
    // Computed from the real data even when the declared size differs, so the size is the only
    // thing in the headers that lies.
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const std::uint32_t size =
        static_cast<std::uint32_t>(e.declared >= 0 ? e.declared : std::int64_t(e.data.size()));
    // Taken before the local record is appended, because the central record must point back to
    // where that record begins.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    Put32(out, 0x04034B50);
    for (unsigned v : {20u, 0u, 8u, 0u, 0x21u}) Put16(out, v);
    Put32(out, crc);
    Put32(out, static_cast<std::uint32_t>(packed.size()));
    Put32(out, size);
    Put16(out, static_cast<unsigned>(e.name.size()));
    Put16(out, 0);
    out += e.name + packed;
    Put32(central, 0x02014B50);
    for (unsigned v : {20u, 20u, 0u, 8u, 0u, 0x21u}) Put16(central, v);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(packed.size()));
    Put32(central, size);
    Put16(central, static_cast<unsigned>(e.name.size()));
    for (int k = 0; k < 4; ++k) Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += e.name;
  }
  const std::uint32_t start = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(entries.size()));
  Put16(out, static_cast<unsigned>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, start);
  Put16(out, 0);
  return out;
}

TEST(PackageLimitsTest, PackagesAreCheckedByWhatTheyDeclareAndWhatTheyHold) {
  const std::string text(4000, 'x');
  const std::string zeros(8 << 20, '\0');  // 8 MiB that deflate about 1000 to 1
  // The entries declared as 100 and 5000 both hold 4000 bytes: the first fails once more than 100
  // bytes come out, the second because it ends 1000 short. The cut to 60 bytes keeps the leading
  // signature but loses the end record, so the archive does not open.
  const struct {
    const char* label;
    std::string bytes;
    bool allowed;
  } cases[] = {
      {"no package at all", "plain text", true},
      {"an honest package", Package({{"word/document.xml", text}, {"a/b.xml", "<b/>"}}), true},
      {"a compression bomb", Package({{"word/document.xml", zeros}}), false},
      {"an entry that inflates past its declared size", Package({{"word/document.xml", text, 100}}),
       false},
      {"an entry that inflates short of its declared size",
       Package({{"word/document.xml", text, 5000}}), false},
      {"a name that climbs out", Package({{"../evil.xml", text}}), false},
      {"a damaged package", Package({{"word/document.xml", text}}).substr(0, 60), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PackageWithinLimits(c.bytes), c.allowed);
  }
}

TEST(PackageLimitsTest, EntriesAreAllowedByNameRatioTotalAndEncryption) {
  const std::uint64_t mib = 1u << 20;
  // The 600 MiB row breaks both the total and the ratio. The 502 MiB row stays under the 512 MiB
  // total, so only its ratio of 501 refuses it, and the row after it fails on the total alone.
  const struct {
    const char* name;
    std::uint64_t size, compressed, total;
    bool encrypted, allowed;
  } cases[] = {
      {"word/document.xml", 10 * mib, mib, 10 * mib, false, true},
      {"word/document.xml", mib, 1, mib, false, true},  // small entries have no ratio bound
      {"word/document.xml", 600 * mib, mib, 600 * mib, false, false},
      {"word/document.xml", 502 * mib, mib, 502 * mib, false, false},
      {"word/document.xml", 10, 10, kMaxPackageInflatedSize + 1, false, false},
      {"word/document.xml", 10, 10, 10, true, false},
      {"/etc/passwd", 10, 10, 10, false, false},
      {"a\\b.xml", 10, 10, 10, false, false},
      {"c:b.xml", 10, 10, 10, false, false},
      {"", 10, 10, 10, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    EXPECT_EQ(PackageEntryAllowed(c.name, c.size, c.compressed, c.total, c.encrypted), c.allowed);
  }
}

}  // namespace
}  // namespace ormi
