// The one zip layer of the .docx engine. ZipReader holds a whole package in
// memory (the file is read once and never opened for writing) and refuses
// packages that are not safe to inflate (PackageEntryAllowed of
// office/package_limits.h): path-traversal names, an inflated total above
// kMaxTotalSize, entries whose compression ratio passes kMaxRatio. ZipWriter
// builds a new package in memory, copying untouched entries from a ZipReader
// as their original compressed bytes. Files are read and written through the
// platform's file service.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/block_deflate.h"
#include "office/package_limits.h"

struct zip;

namespace ormi::word::engine {

inline constexpr std::uint64_t kMaxTotalSize = kMaxPackageInflatedSize;
inline constexpr std::uint64_t kMaxRatio = kMaxPackageRatio;

struct ZipEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t compressed_size = 0;
  std::time_t mtime = 0;
  std::uint64_t index = 0;
};

class ZipReader {
 public:
  // Throws WordError when the bytes are not a readable, safe zip archive.
  explicit ZipReader(std::string bytes);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& Entries() const { return entries_; }
  const ZipEntry* Find(std::string_view name) const;
  // The inflated content; throws WordError on a damaged entry.
  std::string Read(const ZipEntry& entry) const;
  // The same, inflated into `out`, which has room for entry.size bytes.
  void ReadInto(const ZipEntry& entry, char* out) const;
  zip* Archive() const { return archive_; }

 private:
  std::string bytes_;
  zip* archive_ = nullptr;
  std::vector<ZipEntry> entries_;
};

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Copies the entry's compressed bytes as they are.
  void AddRaw(const ZipReader& source, const ZipEntry& entry);
  // Deflates `data` at level 6.
  void Add(const std::string& name, std::string data, std::time_t mtime);
  // Writes content deflated by DeflateWhileProduced() as it is.
  void AddDeflated(const std::string& name, DeflatedContent content, std::time_t mtime);
  // Finishes the archive and returns its bytes.
  std::string Finish();

 private:
  zip* archive_ = nullptr;
  void* buffer_ = nullptr;  // zip_source_t of the output
  std::vector<std::unique_ptr<std::string>> data_;
};

// Reads a whole regular file through the system's file service; throws
// WordError with the reason when it cannot be read or is larger than
// kMaxTotalSize.
std::string ReadWholeFile(const std::string& path);

}  // namespace ormi::word::engine
