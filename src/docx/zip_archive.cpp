/*
 * Reads and builds zip packages wholly in memory on top of libzip, turning its failures into
 * WordError. A ZipReader checks each entry against the package limits as it lists it, and lookups
 * and reads then work from that list. A ZipWriter only queues entries: libzip pulls their data
 * when Finish closes the archive, so a reader passed to AddRaw must live until then. The bytes
 * given to Add and AddDeflated are kept by the writer or by the libzip source that serves them.
 * Finish comes last, after the entries have been added.
 */
#include "docx/zip_archive.h"

#include <strings.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "docx/word_error.h"
#include "office/package_limits.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

// Copies the text before zip_error_fini, since the string may belong to the error object. The
// caller's error is finished here and must not be used again.
std::string ZipErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

}  // namespace

// The string is moved into the member first because the source is created without taking ownership
// (the 0), so libzip reads straight from bytes_ while the archive is open. A constructor that
// throws runs no destructor, which is why the checks below discard the archive themselves.
ZipReader::ZipReader(std::string bytes) : bytes_(std::move(bytes)) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source == nullptr) throw WordError("cannot read package: " + ZipErrorText(&error));
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    // libzip takes over the source only when the open succeeds; after a failure it is still ours
    // to free.
    zip_source_free(source);
    throw WordError("not a zip package: " + ZipErrorText(&error));
  }
  zip_error_fini(&error);
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) {
      zip_discard(archive_);
      archive_ = nullptr;
      throw WordError("damaged zip entry");
    }
    ZipEntry entry;
    entry.name = st.name;
    entry.size = st.size;
    entry.compressed_size = st.comp_size;
    entry.mtime = st.mtime;
    entry.index = static_cast<std::uint64_t>(i);
    // The entry counts toward the total before it is checked: entries of 10 and 20 bytes are
    // judged with totals of 10 and then 30.
    total += entry.size;
    if (!PackageEntryAllowed(entry.name, entry.size, entry.compressed_size, total,
                             st.encryption_method != ZIP_EM_NONE)) {
      zip_discard(archive_);
      archive_ = nullptr;
      throw WordError("refused zip entry: " + entry.name);
    }
    entries_.push_back(std::move(entry));
  }
}

ZipReader::~ZipReader() {
  if (archive_ != nullptr) zip_discard(archive_);
}

// An exact match anywhere in the list wins over one that differs in case, hence two passes. The
// pointer leads into entries_, so it lasts as long as the reader; null means no match.
const ZipEntry* ZipReader::Find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  // Package part names compare case-insensitively.
  for (const ZipEntry& entry : entries_) {
    // Without the size check, strncasecmp would accept an entry whose name merely begins with the
    // one sought.
    if (entry.name.size() == name.size() &&
        strncasecmp(entry.name.data(), name.data(), name.size()) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

std::string ZipReader::Read(const ZipEntry& entry) const {
  std::string data(static_cast<std::size_t>(entry.size), '\0');
  ReadInto(entry, data.data());
  return data;
}

void ZipReader::ReadInto(const ZipEntry& entry, char* out) const {
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (file == nullptr) throw WordError("cannot read zip entry: " + entry.name);
  const std::size_t size = static_cast<std::size_t>(entry.size);
  std::size_t done = 0;
  while (done < size) {
    zip_int64_t n = zip_fread(file, out + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  char extra;
  // One more byte is asked for to prove that the content ends where the entry says, and reaching
  // the end is also when libzip compares the checksum. With a size of 5, five bytes give tail 0
  // and a sixth gives 1; content that stops after four leaves done at 4 and tail at -1. The last
  // two cases throw.
  zip_int64_t tail = done == size ? zip_fread(file, &extra, 1) : -1;
  zip_fclose(file);
  if (done != size || tail != 0) throw WordError("damaged zip entry: " + entry.name);
}

namespace {

// A libzip source of content that is already deflated: libzip copies it as
// it is, with the size and checksum given here.
struct DeflatedSource {
  DeflatedContent content;
  std::time_t mtime = 0;
  std::size_t read = 0;
  zip_error_t error;

  static zip_int64_t Call(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<DeflatedSource*>(user);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        self->read = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // Once all is handed out n is 0, which libzip takes as the end of the data: 10 bytes asked
        // for in pieces of 8 come as 8, 2 and 0.
        std::size_t n = std::min<std::size_t>(length, self->content.bytes.size() - self->read);
        std::memcpy(data, self->content.bytes.data() + self->read, n);
        self->read += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = self->content.size;
        st->comp_size = self->content.bytes.size();
        st->crc = self->content.crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = self->mtime;
        // libzip relies only on the fields flagged here, so a field filled in above without its
        // flag would be ignored.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_MTIME;
        return sizeof(*st);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = static_cast<zip_file_attributes_t*>(data);
        // What libzip's own deflating records for level 6.
        attributes->valid |=
            ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->version_needed = 20;
        attributes->general_purpose_bit_flags = 0;
        attributes->general_purpose_bit_mask = 0x0006;
        return 0;
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        // Sent when the last reference to the source goes: the object deletes itself, and nothing
        // may touch it afterwards.
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the variable argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

}  // namespace

ZipWriter::ZipWriter() {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw WordError("cannot create package: " + ZipErrorText(&error));
  // The archive takes over one reference and zip_close gives it up. This second one keeps the
  // output alive for Finish to read.
  zip_source_keep(buffer);
  archive_ = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive_ == nullptr) {
    zip_source_free(buffer);
    throw WordError("cannot create package: " + ZipErrorText(&error));
  }
  zip_error_fini(&error);
  buffer_ = buffer;
}

// archive_ is still set only if Finish has not run; the queued entries are then dropped unwritten.
// This happens before data_ is destroyed, so no source outlives its bytes.
ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zip_discard(archive_);
  if (buffer_ != nullptr) zip_source_free(static_cast<zip_source_t*>(buffer_));
}

void ZipWriter::AddRaw(const ZipReader& source, const ZipEntry& entry) {
  zip_source_t* data =
      zip_source_zip(archive_, source.Archive(), entry.index, ZIP_FL_COMPRESSED, 0, -1);
  if (data == nullptr) throw WordError("cannot copy zip entry: " + entry.name);
  // Without ZIP_FL_OVERWRITE, a name already in the archive makes the add fail, here and in the
  // other two methods.
  zip_int64_t index = zip_file_add(archive_, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    throw WordError("cannot copy zip entry: " + entry.name);
  }
  zip_file_set_mtime(archive_, index, entry.mtime, 0);
}

void ZipWriter::Add(const std::string& name, std::string bytes, std::time_t mtime) {
  // The string sits behind a pointer because libzip keeps its address until Finish. Were the
  // strings stored in the vector directly, its growth would move them, and a short string's
  // characters would move too.
  data_.push_back(std::make_unique<std::string>(std::move(bytes)));
  const std::string& kept = *data_.back();
  zip_source_t* data = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
  if (data == nullptr) throw WordError("cannot write zip entry: " + name);
  zip_int64_t index = zip_file_add(archive_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    throw WordError("cannot write zip entry: " + name);
  }
  zip_set_file_compression(archive_, index, ZIP_CM_DEFLATE, 6);
  zip_file_set_mtime(archive_, index, mtime, 0);
}

void ZipWriter::AddDeflated(const std::string& name, DeflatedContent content, std::time_t mtime) {
  auto* state = new DeflatedSource;
  state->content = std::move(content);
  state->mtime = mtime;
  zip_error_init(&state->error);
  zip_source_t* data = zip_source_function(archive_, &DeflatedSource::Call, state);
  // No source exists yet to own the state, so it is released by hand.
  if (data == nullptr) {
    zip_error_fini(&state->error);
    delete state;
    throw WordError("cannot write zip entry: " + name);
  }
  zip_int64_t index = zip_file_add(archive_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // Freeing the source sends ZIP_SOURCE_FREE, which deletes state; a delete here as well would
    // free it twice.
    zip_source_free(data);
    throw WordError("cannot write zip entry: " + name);
  }
  zip_file_set_mtime(archive_, index, mtime, 0);
}

std::string ZipWriter::Finish() {
  if (zip_close(archive_) != 0) {
    // A failed zip_close leaves the archive open, so its message can still be read, and must be
    // before the discard.
    std::string text = zip_strerror(archive_);
    zip_discard(archive_);
    archive_ = nullptr;
    throw WordError("cannot write package: " + text);
  }
  archive_ = nullptr;
  zip_source_t* buffer = static_cast<zip_source_t*>(buffer_);
  std::string out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
    throw WordError("cannot write package");
  }
  out.resize(static_cast<std::size_t>(st.size));
  zip_int64_t n = zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  if (n < 0 || static_cast<std::uint64_t>(n) != st.size) throw WordError("cannot write package");
  // The kept strings may go only now that zip_close has read them.
  data_.clear();
  return out;
}

std::string ReadWholeFile(const std::string& path) {
  // A package this large would pass the inflated-size limit anyway.
  FileContent content = CreateFileSystem()->ReadFile(Utf16FromUtf8(path), kMaxTotalSize);
  if (!content) throw WordError(content.error);
  // A member of a local is not moved implicitly on return; without std::move the whole package
  // would be copied.
  return std::move(content.bytes);
}

}  // namespace ormi::word::engine
