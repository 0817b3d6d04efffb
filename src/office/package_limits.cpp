/*
 * Judges a zip package in two passes. The first reads only the entries' headers and applies the
 * name, encryption, total and ratio rules; the second inflates the entries one by one into a
 * reused buffer and compares them with their headers. The order matters: nothing is inflated until
 * the declared sizes have been checked, and those sizes then bound the reading.
 */
#include "office/package_limits.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ormi {
namespace {

constexpr std::uint64_t kRatioFreeSize = 1u << 20;

// Splits the name at '/' and refuses a part that is exactly "..": "a/../b" gives "a", then "..",
// and fails, while "a..b" passes. Backslash and colon are refused anywhere, which also rules out
// Windows separators and drive prefixes.
bool SafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Inflates the entry into a scratch buffer: true when it gives exactly `size`
// bytes and its checksum holds. Never reads past one byte beyond `size`.
bool InflatesToDeclaredSize(zip_t* archive, zip_uint64_t index, std::uint64_t size,
                            std::vector<char>& scratch) {
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) return false;
  std::uint64_t done = 0;
  bool ok = true;
  for (;;) {
    const std::uint64_t room = size - done + 1;  // one byte more shows an entry that lies
    const zip_int64_t n =
        zip_fread(file, scratch.data(),
                  static_cast<zip_uint64_t>(std::min<std::uint64_t>(room, scratch.size())));
    if (n < 0) ok = false;
    // Reading on until zero, even once `done` equals `size`, lets libzip reach the end of the
    // entry, where it reports a checksum mismatch as a negative count.
    if (n <= 0) break;
    done += static_cast<std::uint64_t>(n);
    if (done > size) {
      ok = false;
      break;
    }
  }
  zip_fclose(file);
  return ok && done == size;
}

}  // namespace

bool PackageEntryAllowed(std::string_view name, std::uint64_t size, std::uint64_t compressed_size,
                         std::uint64_t total, bool encrypted) {
  if (!SafeEntryName(name) || encrypted || total > kMaxPackageInflatedSize) return false;
  // The added 1 keeps an entry of zero compressed bytes from dividing by zero. For 502 MiB out of
  // 1 MiB the division gives 501, just over the limit of 500.
  return size <= kRatioFreeSize || size / (compressed_size + 1) <= kMaxPackageRatio;
}

bool PackageWithinLimits(const std::string& bytes) {
  if (bytes.compare(0, 4, "PK\x03\x04") != 0) return true;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads `bytes` in place, so it must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return false;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller; a successful one hands it to the archive.
    zip_source_free(source);
    return false;
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> owner(archive, zip_discard);
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        (st.valid & ZIP_STAT_NAME) == 0) {
      return false;
    }
    total += st.size;
    if (!PackageEntryAllowed(st.name, st.size, st.comp_size, total,
                             st.encryption_method != ZIP_EM_NONE)) {
      return false;
    }
  }
  std::vector<char> scratch(1 << 16);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    if (!InflatesToDeclaredSize(archive, static_cast<zip_uint64_t>(i), st.size, scratch)) {
      return false;
    }
  }
  return true;
}

}  // namespace ormi
