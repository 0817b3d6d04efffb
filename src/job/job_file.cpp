#include "job/job_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "job/messages.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The fixed columns of a line: the name before kRowColumn, four row-number
// characters, the type letter, then the value.
constexpr std::size_t kRowColumn = 16;
constexpr std::size_t kTypeColumn = 20;
constexpr std::size_t kValueColumn = 21;

// Applies one keyword line; false when `name` is no keyword.
bool ApplyKeyword(const std::u16string& name, const std::u16string& value, JobSettings& s) {
  if (name.empty() || name.front() != u'&') return false;  // every keyword opens with '&'
  if (name == u"&IDENT") {
    s.Ident = value;
  } else if (name == u"&FILEIN") {
    s.FileIn = value;
  } else if (name == u"&FILEOUT") {
    s.FileOut = value;
  } else if (name == u"&VISIBILE") {
    s.Visible = true;
  } else if (name == u"&UPDATE") {
    s.Update = true;
  } else if (name == u"&FILELOG") {
    s.FileLog = value;
  } else if (name == u"&LOGAPPEND") {
    s.LogMode = u'A';
  } else if (name == u"&WORDOPEN") {
    s.WordOpen = true;
  } else if (name == u"&WORDSAVE") {
    s.WordSave = true;
  } else if (name == u"&PRINT") {
    s.Print = true;
  } else if (name == u"&OOVALUTACMDCELL") {
    s.OoEvaluateCmdCell = true;
  } else if (name == u"&OONOSHAPE") {
    s.OoNoShape = true;
  } else if (name == u"&FILEPDF") {
    s.FilePdf = value;
  } else if (name == u"&PDFA") {
    s.PdfA = true;
  } else {
    return false;
  }
  return true;
}

// The UTF-16 character of each job-file byte: the DOS letters converted as
// ConvertOemCharacters does, then read as Windows-1252. Built from those two
// functions, so it cannot drift from them.
const std::array<char16_t, 256>& JobFileCharacters() {
  static const std::array<char16_t, 256> kTable = [] {
    std::string bytes(256, '\0');
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c);
    ConvertOemCharacters(bytes);
    const std::u16string text = Utf16FromCp1252(bytes);
    std::array<char16_t, 256> table{};
    std::copy(text.begin(), text.end(), table.begin());
    return table;
  }();
  return kTable;
}

// The same, upper-cased: the characters of a name.
const std::array<char16_t, 256>& JobFileUpperCharacters() {
  static const std::array<char16_t, 256> kTable = [] {
    std::array<char16_t, 256> table = JobFileCharacters();
    for (char16_t& c : table) c = ToUpper(c);
    return table;
  }();
  return kTable;
}

// The bytes of a field with the blanks at both ends removed. Only the blank
// byte reads as U+0020, so this is the trimming of the converted text.
std::string_view TrimBlanks(std::string_view bytes) {
  const std::size_t begin = bytes.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return bytes.substr(begin, bytes.find_last_not_of(' ') + 1 - begin);
}

// The fields are cut from the bytes and only what is kept is converted. A
// line shorter than the fixed columns reads as if padded with blanks.
void ParseLine(std::string_view bytes, Job& job) {
  const std::array<char16_t, 256>& characters = JobFileCharacters();
  auto character = [&](std::size_t i) {
    return i < bytes.size() ? characters[static_cast<unsigned char>(bytes[i])] : u' ';
  };
  const std::array<char16_t, 256>& upper = JobFileUpperCharacters();
  const std::string_view name_bytes = TrimBlanks(bytes.substr(0, kRowColumn));
  std::u16string name(name_bytes.size(), u' ');
  for (std::size_t i = 0; i < name_bytes.size(); ++i) {
    name[i] = upper[static_cast<unsigned char>(name_bytes[i])];
  }
  char16_t row_chars[kTypeColumn - kRowColumn];
  for (std::size_t i = kRowColumn; i < kTypeColumn; ++i) row_chars[i - kRowColumn] = character(i);
  const std::u16string_view row_field(row_chars, kTypeColumn - kRowColumn);
  const char16_t type =
      kTypeColumn < bytes.size() ? upper[static_cast<unsigned char>(bytes[kTypeColumn])] : u' ';
  const std::string_view value_bytes =
      TrimBlanks(bytes.substr(std::min(bytes.size(), kValueColumn)));
  std::u16string value(value_bytes.size(), u' ');
  for (std::size_t i = 0; i < value_bytes.size(); ++i) {
    value[i] = characters[static_cast<unsigned char>(value_bytes[i])];
  }

  if (row_field == u"ZZZZ") {
    job.table_names.Add(name);
    name.clear();
  }
  for (char16_t& c : value) {
    if (c == u'\n') c = u'\r';
  }
  if (ApplyKeyword(name, value, job.settings)) return;
  if (name.empty()) return;

  if (type == u'D') {
    for (char16_t& c : value) {
      if (c == u'.') c = u',';
    }
  }
  job.variables.Add(Variable{std::move(name), ReadRowNumber(row_field), type, std::move(value)});
}

}  // namespace

void ConvertOemCharacters(std::string& line) {
  // Byte -> byte, built once from the pairs of the conversion.
  static const std::array<unsigned char, 256> kTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    const unsigned char pairs[][2] = {{39, 146},  {129, 252}, {130, 233}, {132, 228}, {133, 224},
                                      {137, 235}, {138, 232}, {139, 239}, {141, 236}, {142, 196},
                                      {148, 246}, {149, 242}, {151, 249}, {153, 214}, {154, 220},
                                      {211, 203}, {216, 207}};
    for (const auto& pair : pairs) table[pair[0]] = pair[1];
    return table;
  }();
  for (char& ch : line) ch = static_cast<char>(kTable[static_cast<unsigned char>(ch)]);
}

int ReadRowNumber(std::u16string_view field) {
  // Blanks anywhere are skipped; the number is the longest leading
  // sign-digits-fraction-exponent sequence of what remains. A field of
  // blanks and digits alone, the common case, is read directly.
  int plain = 0;
  bool only_digits = true;
  for (char16_t c : field) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (c < u'0' || c > u'9' || plain > 999) {  // up to four digits here
      only_digits = false;
      break;
    }
    plain = plain * 10 + (c - u'0');
  }
  if (only_digits) return plain;
  std::string compact;
  for (char16_t c : field) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
    compact.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
  }
  std::size_t i = 0;
  std::string number;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-'))
    number.push_back(compact[i++]);
  std::size_t digits = 0;
  while (i < compact.size() && compact[i] >= '0' && compact[i] <= '9') {
    number.push_back(compact[i++]);
    ++digits;
  }
  if (i < compact.size() && compact[i] == '.') {
    number.push_back(compact[i++]);
    while (i < compact.size() && compact[i] >= '0' && compact[i] <= '9') {
      number.push_back(compact[i++]);
      ++digits;
    }
  }
  if (digits == 0) return 0;
  if (i < compact.size() && (compact[i] == 'E' || compact[i] == 'e')) {
    std::size_t k = i + 1;
    std::string exponent = "e";
    if (k < compact.size() && (compact[k] == '+' || compact[k] == '-'))
      exponent.push_back(compact[k++]);
    std::size_t exponent_digits = 0;
    while (k < compact.size() && compact[k] >= '0' && compact[k] <= '9') {
      exponent.push_back(compact[k++]);
      ++exponent_digits;
    }
    if (exponent_digits > 0) number += exponent;
  }
  const char* begin = number.data();
  if (*begin == '+') ++begin;
  double value = 0;
  std::from_chars(begin, number.data() + number.size(), value);
  value = std::nearbyint(value);            // the default rounding mode: halves to even
  if (!(value >= -32768.0)) return -32768;  // also catches NaN
  if (value > 32767.0) return 32767;
  return static_cast<int>(value);
}

void ParseJobFile(std::string_view bytes, Job& job) {
  // Nearly every line is a variable: room for one a line spares the table
  // its regrowth.
  int lines = 1;
  for (std::size_t cr = bytes.find('\r'); cr != std::string_view::npos;
       cr = bytes.find('\r', cr + 1)) {
    ++lines;
  }
  job.variables.Reserve(job.variables.Count() + lines);
  std::size_t start = 0;
  const std::size_t n = bytes.size();
  while (start < n) {
    std::size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      ParseLine(bytes.substr(start), job);
      break;
    }
    ParseLine(bytes.substr(start, cr - start), job);
    start = cr + 1;
    if (start < n && bytes[start] == '\n') ++start;
  }
}

namespace {

void ReadAndOpenLog(Job& job) {
  const std::u16string& path = job.run.JobFilePath;
  const FileContent content = job.files.ReadFile(path);
  if (!content) {
    job.Fail(messages::WithPath(messages::kJobFileNotOpened, path), content.error);
    return;
  }
  if (content.bytes.empty()) {
    job.Fail(messages::WithPath(messages::kJobFileEmpty, path));
    return;
  }
  ParseJobFile(content.bytes, job);

  const JobSettings& settings = job.settings;
  if (!Trim(settings.FileLog).empty()) {
    const bool overwrite = ToUpper(settings.LogMode) == u'O';
    // The log is never the template or the output, under any of their names:
    // opening it would empty the template, or the document would replace it.
    for (const std::u16string* file : {&settings.FileIn, &settings.FileOut}) {
      if (job.files.SameFile(settings.FileLog, Trim(*file))) {
        job.Fail(messages::WithPath(messages::kLogNotOpened, settings.FileLog),
                 Utf8FromUtf16(settings.FileLog) + ": the same file as " + Utf8FromUtf16(*file));
        return;
      }
    }
    if (FileStatus opened = job.reporter.OpenLog(job.files, settings.FileLog, !overwrite);
        !opened) {
      job.Fail(messages::WithPath(messages::kLogNotOpened, settings.FileLog), opened.error);
      return;
    }
  }
  if (job.variables.Count() == 0) {
    job.Fail(messages::kNoVariables);
    return;
  }
  job.variables.Sort();
}

}  // namespace

void ReadJobParameterFile(Job& job) {
  try {
    ReadAndOpenLog(job);
  } catch (const std::exception&) {
    // The system refused the memory for the file's content or its lines: the
    // file could not be read, and the run goes on as with an unreadable one.
    job.reporter.CloseLog();
    job.settings = JobSettings();
    job.variables = VariableTable();
    job.table_names = TableNameList();
    job.Fail(messages::WithPath(messages::kJobFileNotOpened, job.run.JobFilePath));
  }
}

}  // namespace ormi
