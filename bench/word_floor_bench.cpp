// The strict floor of a Word run: the least a merge must do to a .docx. Every
// entry but the main text is copied still compressed; the main text
// (word/document.xml) is inflated, parsed with pugixml, serialized and
// deflated at level 6 again, with the libraries ORMI uses.
//
//   word_floor_bench [--durable] INPUT.docx OUTPUT.docx
//
// Run on a template it gives the floor of merging that template; run on
// ORMI's own output of it, the floor for a main text of the output's size.
// libzip writes the output to a temporary file and renames it, flushing
// nothing to disk. --durable adds what a write that must survive a crash
// costs at least: one flush of the written file and one of its folder.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr char kMainText[] = "word/document.xml";

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

int Fail(const char* what) {
  std::fprintf(stderr, "word_floor_bench: %s\n", what);
  return 1;
}

bool Flush(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  return close(fd) == 0 && flushed;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  const bool durable = argc == 4 && std::string(argv[1]) == "--durable";
  if (durable) ++argv, --argc;
  if (argc != 3) return Fail("usage: word_floor_bench [--durable] INPUT.docx OUTPUT.docx");
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return Fail("cannot read the input");

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* input = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (input == nullptr) return Fail("not a zip file");

  int err = 0;
  zip_t* output = zip_open(argv[2], ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (output == nullptr) return Fail("cannot create the output");

  constexpr unsigned kParse = pugi::parse_cdata | pugi::parse_escapes |
                              pugi::parse_wconv_attribute | pugi::parse_ws_pcdata |
                              pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;
  std::string main_text;  // libzip reads it at zip_close
  pugi::xml_document document;
  const zip_int64_t count = zip_get_num_entries(input, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(input, i, 0, &st) != 0) return Fail("damaged entry");
    const std::string name = st.name;
    zip_source_t* entry = nullptr;
    if (name == kMainText) {
      std::string data(static_cast<std::size_t>(st.size), '\0');
      zip_file_t* file = zip_fopen_index(input, i, 0);
      if (file == nullptr ||
          zip_fread(file, data.data(), data.size()) != static_cast<zip_int64_t>(data.size())) {
        return Fail("cannot inflate the main text");
      }
      zip_fclose(file);
      if (!document.load_buffer_inplace(data.data(), data.size(), kParse)) {
        return Fail("malformed XML");
      }
      StringWriter writer;
      document.save(writer, "", pugi::format_raw | pugi::format_no_declaration,
                    pugi::encoding_utf8);
      main_text = std::move(writer.out);
      entry = zip_source_buffer(output, main_text.data(), main_text.size(), 0);
    } else {
      // The whole entry from the input archive: libzip copies it compressed.
      entry = zip_source_zip(output, input, i, 0, 0, -1);
    }
    const zip_int64_t index =
        entry ? zip_file_add(output, name.c_str(), entry, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) return Fail("cannot add an entry");
    if (name == kMainText) zip_set_file_compression(output, index, ZIP_CM_DEFLATE, 6);
    zip_file_set_mtime(output, index, st.mtime, 0);
  }
  if (zip_close(output) != 0) return Fail("cannot write the output");
  if (durable && (!Flush(argv[2], O_RDONLY) || !Flush(FolderOf(argv[2]), O_RDONLY | O_DIRECTORY))) {
    return Fail("cannot flush the output");
  }
  zip_discard(input);
  return 0;
}
