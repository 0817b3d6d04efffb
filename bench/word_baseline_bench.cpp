// The floor a Word run is measured against: the least any program must do to
// rewrite a .docx with the libraries ORMI uses. It unzips every entry, parses
// every XML part with pugixml, serializes it again, and zips every entry anew
// at deflate level 6 into the output file.
//
//   word_baseline_bench INPUT.docx OUTPUT.docx
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

bool IsXmlName(const std::string& name) {
  auto ends = [&](const char* tail) {
    std::string t(tail);
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return ends(".xml") || ends(".rels");
}

int Fail(const char* what) {
  std::fprintf(stderr, "word_baseline_bench: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: word_baseline_bench INPUT.docx OUTPUT.docx");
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
  std::vector<std::unique_ptr<std::string>> kept;  // libzip reads them at zip_close
  std::vector<std::unique_ptr<pugi::xml_document>> documents;
  const zip_int64_t count = zip_get_num_entries(input, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(input, i, 0, &st) != 0) return Fail("damaged entry");
    std::string name = st.name;
    std::string data(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* file = zip_fopen_index(input, i, 0);
    if (file == nullptr ||
        zip_fread(file, data.data(), data.size()) != static_cast<zip_int64_t>(data.size())) {
      return Fail("cannot inflate an entry");
    }
    zip_fclose(file);
    if (IsXmlName(name)) {
      auto doc = std::make_unique<pugi::xml_document>();
      if (!doc->load_buffer(data.data(), data.size(), kParse)) return Fail("malformed XML");
      StringWriter writer;
      doc->save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
      data = std::move(writer.out);
      documents.push_back(std::move(doc));  // a real run keeps its parts until it saves
    }
    kept.push_back(std::make_unique<std::string>(std::move(data)));
    zip_source_t* entry = zip_source_buffer(output, kept.back()->data(), kept.back()->size(), 0);
    zip_int64_t index = entry ? zip_file_add(output, name.c_str(), entry, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) return Fail("cannot add an entry");
    zip_set_file_compression(output, index, ZIP_CM_DEFLATE, 6);
    zip_file_set_mtime(output, index, st.mtime, 0);
  }
  if (zip_close(output) != 0) return Fail("cannot write the output");
  zip_discard(input);
  return 0;
}
