// The whole Word run on a fuzzed word/document.xml inside an otherwise valid
// package: the back-end's open, two walks and close, as a run makes them,
// with a small set of variables, a table variable and files to insert (one of
// them a package around the same fuzzed text, so that insertion meets hostile
// content too). A run that closed cleanly must have saved a package that opens
// again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "docx/word_model.h"
#include "docx/zip_archive.h"
#include "fuzz_support.h"
#include "job/job.h"
#include "job/messages.h"
#include "platform/fakes.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "word/word_backend.h"

namespace {

// Wraps each input, unescaped, as the main text of a small package, writes it to a scratch folder
// and drives a Word back-end over it with a fresh Job. The scratch folder and the insert files
// that do not depend on the input are made once per process, while the template and the
// self-insert package are rewritten for each input. A failed run is acceptable if it left an error
// message. Broken expectations end in a trap, which the fuzzer sees as a crash.
constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rels(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// Only document_xml varies; the other parts are constant and well formed, so a refusal to open or
// walk the package comes from the fuzzed text. That text goes in as it is, even when it is not
// XML.
std::string Package(const std::string& document_xml) {
  using ormi::word::engine::ZipWriter;
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/header1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
      "<Override PartName=\"/word/footer1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
      "</Types>";
  const std::string root_rels = Rels(std::string("<Relationship Id=\"rId1\" Type=\"") + kRelNs +
                                     "officeDocument\" Target=\"word/document.xml\"/>");
  // The main text reaches the header and footer through these ids, so a fuzzed section has to
  // refer to rId2 or rId3 to bring them in.
  const std::string document_rels =
      Rels(std::string("<Relationship Id=\"rId1\" Type=\"") + kRelNs +
           "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRelNs +
           "header\" Target=\"header1.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRelNs +
           "footer\" Target=\"footer1.xml\"/>");
  // The escaped ampersands parse to &NOME& testata, a reference that AddVariables gives a value
  // for; the footer does the same with IMPORTO.
  const std::string header =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<w:hdr xmlns:w=\"") + kWordNs +
      "\"><w:p><w:r><w:t>&amp;NOME&amp; testata</w:t></w:r></w:p></w:hdr>";
  const std::string footer =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<w:ftr xmlns:w=\"") + kWordNs +
      "\"><w:p><w:r><w:t>&amp;IMPORTO&amp;</w:t></w:r></w:p></w:ftr>";
  const std::string styles =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<w:styles xmlns:w=\"") + kWordNs +
      "\"><w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/></w:style></w:styles>";
  ZipWriter writer;
  writer.Add("[Content_Types].xml", types, 315532800);
  writer.Add("_rels/.rels", root_rels, 315532800);
  writer.Add("word/_rels/document.xml.rels", document_rels, 315532800);
  writer.Add("word/document.xml", document_xml, 315532800);
  writer.Add("word/header1.xml", header, 315532800);
  writer.Add("word/footer1.xml", footer, 315532800);
  writer.Add("word/styles.xml", styles, 315532800);
  return writer.Finish();
}

// dir is declared first, so the folder exists before the constructor body writes into it, and it
// is removed last.
struct Scratch {
  ormi::fuzzing::ScratchDir dir;
  std::u16string template_path, output_path, insert_docx, insert_text, insert_self;
  Scratch() {
    insert_docx = ormi::Utf16FromUtf8(dir.Write(
        "insert.docx",
        Package(std::string("<?xml version=\"1.0\"?><w:document xmlns:w=\"") + kWordNs +
                "\"><w:body><w:p><w:r><w:t>inserito &amp;NOME&amp;</w:t></w:r></w:p>"
                "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                "<w:sectPr/></w:body></w:document>")));
    insert_text = ormi::Utf16FromUtf8(dir.Write("insert.txt", "riga uno\r\nriga &NOME&\r\n"));
    // These three only get their paths here: the template and self.docx are written for each
    // input, and the output is left to the run.
    template_path = ormi::Utf16FromUtf8(dir.Path("template.docx"));
    output_path = ormi::Utf16FromUtf8(dir.Path("output.docx"));
    insert_self = ormi::Utf16FromUtf8(dir.Path("self.docx"));
  }
};

// Each value aims at a different path: an ampersand that is not a reference, an empty value, a
// 300-character one, one with a paragraph break character, one that is itself a reference, and
// three that hold paths of files to insert.
void AddVariables(ormi::Job& job, const Scratch& scratch) {
  ormi::VariableTable& v = job.variables;
  v.Add({u"NOME", 0, u'C', u"Mario & Figli"});
  v.Add({u"IMPORTO", 0, u'D', u"1234,5"});
  v.Add({u"QTA", 0, u'N', u"3"});
  v.Add({u"FLAG", 0, u'C', u"S"});
  v.Add({u"VUOTO", 0, u'C', u""});
  v.Add({u"LUNGO", 0, u'C', std::u16string(300, u'x')});
  v.Add({u"RIGHE", 0, u'C', u"uno\rdue"});
  v.Add({u"REF", 0, u'C', u"&NOME&"});
  v.Add({u"INS", 0, u'C', scratch.insert_docx});
  v.Add({u"INT", 0, u'C', scratch.insert_text});
  v.Add({u"SELF", 0, u'C', scratch.insert_self});
  for (int row = 1; row <= 3; ++row) {
    // The digit is made by adding row to '0', which holds for rows 1 to 9; here it gives "riga 1"
    // to "riga 3".
    v.Add(
        {u"CNTDESCR", row, u'C', u"riga " + std::u16string(1, static_cast<char16_t>(u'0' + row))});
    v.Add({u"CNTIMP", row, u'D', u"10,5"});
  }
  // The variables above are not added in name order, so the sort comes after the last Add.
  v.Sort();
  job.table_names.Add(u"CNTDESCR");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so that all inputs of a process share one folder; anything a run leaves behind would
  // still be there for the next one.
  static const Scratch scratch;
  static auto files = ormi::CreateFileSystem();
  const std::string package = Package(std::string(reinterpret_cast<const char*>(data), size));
  scratch.dir.Write("template.docx", package);
  scratch.dir.Write("self.docx", package);

  ormi::testing::FakeDisplay display;
  ormi::Reporter reporter(display);
  ormi::Job job(reporter, display, *files);
  AddVariables(job, scratch);
  job.settings.FileIn = scratch.template_path;
  job.settings.FileOut = scratch.output_path;
  // The low bit of the first byte picks the mode, and that byte stays part of the XML: text
  // starting with '<' (0x3C) runs with Update off, while a leading tab (0x09) turns it on.
  job.settings.Update = size > 0 && (data[0] & 1) != 0;

  {
    // The inner scope destroys the back-end before the checks below, so files it holds until its
    // destructor runs are not counted as left over. Each step is skipped once the job has failed.
    std::unique_ptr<ormi::Backend> backend = ormi::CreateWordBackend(job);
    if (!job.Failed()) backend->Open();
    if (!job.Failed()) backend->Walk();
    if (!job.Failed()) backend->Walk();
    if (!job.Failed()) backend->Close();
  }
  // A failure has to be reported: the current message must begin with the error prefix, whichever
  // step failed.
  if (job.Failed() && !job.run.CurrentMessage.starts_with(ormi::messages::kErrorPrefix)) {
    __builtin_trap();
  }
  // Checked after failed runs too. The list names what may be there, not what must be, so a
  // missing output.docx passes here.
  if (scratch.dir.CountOtherFiles(
          {"template.docx", "output.docx", "insert.docx", "insert.txt", "self.docx"}) != 0) {
    __builtin_trap();
  }
  if (!job.Failed()) {
    ormi::word::Application application;
    try {
      // Opening is the whole test: the document is dropped at once, and a WordError means the run
      // reported success over an output the engine refuses.
      application.Open(scratch.output_path);
    } catch (const ormi::word::WordError&) {
      __builtin_trap();
    }
  }
  return 0;
}
