// Test support: small .docx packages built in memory from a few XML strings,
// written to a temporary folder that is removed with the fixture; a package
// opened, edited and saved by the engine in one call; and a readable dump of
// the runs of a part, to compare in place of searching its serialized XML.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "docx/word_model.h"
#include "docx/zip_archive.h"
#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi::word::engine::testing {

inline constexpr const char* kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

inline std::string DocumentXml(const std::string& body) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document ") +
         kNamespaces + "><w:body>" + body + "</w:body></w:document>";
}

inline std::string ContentTypes(const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>" +
         extra + "</Types>";
}

inline std::string RootRels() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>";
}

inline std::string Rels(const std::string& relationships) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         relationships + "</Relationships>";
}

using PartMap = std::map<std::string, std::string>;

inline std::string ZipParts(const PartMap& parts) {
  ZipWriter writer;
  for (const auto& [name, data] : parts) writer.Add(name, data, 315532800);
  return writer.Finish();
}

// A package with `body` as its main text and any further parts.
inline std::string MakeDocx(const std::string& body, PartMap extra = {}) {
  PartMap parts{{"[Content_Types].xml", ContentTypes()},
                {"_rels/.rels", RootRels()},
                {"word/document.xml", DocumentXml(body)}};
  for (auto& [name, data] : extra) parts[name] = data;
  return ZipParts(parts);
}

class TempDir {
 public:
  TempDir() { path_ = ormi::testing::NewTestFolder("engine"); }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(ormi::testing::FsPath(path_), ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = path_ + "/" + name;
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return file;
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The inflated parts of a package on disk.
inline PartMap ReadParts(const std::string& file) {
  ZipReader reader(ReadWholeFile(file));
  PartMap parts;
  for (const ZipEntry& entry : reader.Entries()) parts[entry.name] = reader.Read(entry);
  return parts;
}

// Writes `package` to a file of `dir`, opens it with the engine, lets `edit`
// change the open Document, saves and closes it; the saved package's parts.
template <class Edit>
PartMap EditAndSave(const TempDir& dir, const std::string& package, Edit&& edit) {
  const std::string path = dir.Write("edited.docx", package);
  {
    Application application;
    Document document = application.Open(Utf16FromUtf8(path));
    edit(document);
    document.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  return ReadParts(path);
}

namespace dump {

inline bool On(const pugi::xml_node& property) {
  if (!property) return false;
  const std::string value = property.attribute("w:val").value();
  return value != "0" && value != "false" && value != "off" && value != "none";
}

// "[b,i,u,hl=yellow,color=FF0000]" for the properties a run sets, "" for none.
inline std::string RunProperties(const pugi::xml_node& run) {
  const pugi::xml_node rpr = run.child("w:rPr");
  std::string list;
  auto add = [&](const std::string& item) { list += (list.empty() ? "" : ",") + item; };
  if (On(rpr.child("w:b"))) add("b");
  if (On(rpr.child("w:i"))) add("i");
  if (On(rpr.child("w:u"))) add("u");
  if (On(rpr.child("w:strike"))) add("strike");
  if (const pugi::xml_node hl = rpr.child("w:highlight"))
    add(std::string("hl=") + hl.attribute("w:val").value());
  if (const pugi::xml_node color = rpr.child("w:color"))
    add(std::string("color=") + color.attribute("w:val").value());
  return list.empty() ? "" : "[" + list + "]";
}

// The text of a run: w:t as written, a tab as "\t", a break as "\n".
inline std::string RunText(const pugi::xml_node& run) {
  std::string text;
  for (const pugi::xml_node& child : run.children()) {
    const std::string name = child.name();
    if (name == "w:t") {
      text += child.text().get();
    } else if (name == "w:tab") {
      text += "\t";
    } else if (name == "w:br" || name == "w:cr") {
      text += "\n";
    }
  }
  return text;
}

// The runs of `paragraph` that belong to it, not to a paragraph nested in it
// (a text box's), in document order, hyperlinks' and fields' included.
inline void AddRuns(const pugi::xml_node& node, std::string& line) {
  for (const pugi::xml_node& child : node.children()) {
    const std::string name = child.name();
    if (name == "w:p") continue;
    if (name == "w:r") {
      line += RunProperties(child) + RunText(child) + "|";
    } else {
      AddRuns(child, line);
    }
  }
}

inline void AddParagraphs(const pugi::xml_node& node, std::vector<std::string>& lines) {
  for (const pugi::xml_node& child : node.children()) {
    if (std::string(child.name()) == "w:p") {
      std::string line;
      AddRuns(child, line);
      lines.push_back(line);
    }
    AddParagraphs(child, lines);
  }
}

}  // namespace dump

// One line a paragraph of `part_xml` in document order, those in tables, text
// boxes and other paragraphs included: each run as its properties in brackets,
// when it sets any, its text, and '|'. A bold "Caro " and a bold, highlighted
// "Rossi" give "[b]Caro |[b,hl=yellow]Rossi|". Bookmarks, proofing marks and
// the rest of the markup are left out.
inline std::vector<std::string> RunDump(const std::string& part_xml) {
  pugi::xml_document document;
  std::vector<std::string> lines;
  if (!document.load_buffer(part_xml.data(), part_xml.size(),
                            pugi::parse_default | pugi::parse_ws_pcdata)) {
    lines.push_back("(not XML)");
    return lines;
  }
  dump::AddParagraphs(document, lines);
  return lines;
}

}  // namespace ormi::word::engine::testing
