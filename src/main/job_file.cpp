/*
 * Turns the bytes of a job file into the settings, table names and variables of a Job.
 * ReadJobParameterFile drives it: it reads the file, has ParseJobFile cut it into lines and
 * ParseLine put each line where it belongs, then opens the log and sorts the variables. A line has
 * fixed columns, counted from 0: name in 0 to 15, row number in 16 to 19, type in 20, value from
 * 21 on. A failure is reported through Job::Fail and ends the reading before the sort.
 */
#include "main/job_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

// Reaches the first value column, so that the fixed-column accesses in ParseLine stay in range
// even for an empty line.
constexpr std::size_t kMinimumLineLength = 22;

// Applies one keyword line; false when `name` is no keyword.
bool ApplyKeyword(const std::u16string& name, const std::u16string& value, JobSettings& s) {
  if (name.empty() || name.front() != u'&') return false;  // every keyword opens with '&'
  // A repeated text keyword overwrites the earlier value, so the last line wins. The switches look
  // at the name alone and ignore the value.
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
  } else {
    // An unknown name with '&' is no error: ParseLine goes on to store it as a variable.
    return false;
  }
  return true;
}

void ParseLine(std::string bytes, Job& job) {
  // Works on single bytes, so it has to run before the line becomes UTF-16.
  ConvertOemCharacters(bytes);
  std::u16string line = Utf16FromCp1252(bytes);
  if (line.size() < kMinimumLineLength) line.append(kMinimumLineLength, u' ');

  std::u16string name = ToUpper(Trim(std::u16string_view(line).substr(0, 16)));
  const std::u16string_view row_field = std::u16string_view(line).substr(16, 4);
  const char16_t type = ToUpper(line[20]);
  std::u16string value = Trim(std::u16string_view(line).substr(21));

  // ZZZZ declares a table name. With the name cleared, ApplyKeyword refuses the line and the
  // empty-name return drops it, so it becomes neither keyword nor variable.
  if (row_field == u"ZZZZ") {
    job.table_names.Add(name);
    name.clear();
  }
  // ParseJobFile cuts at CR, so a lone LF is still inside the value here.
  for (char16_t& c : value) {
    if (c == u'\n') c = u'\r';
  }
  if (ApplyKeyword(name, value, job.settings)) return;
  if (name.empty()) return;

  // In a D value 12.50 is stored as 12,50. Keyword lines have already returned, so a D in their
  // type column cannot alter a path.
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
    // Starts as the identity, so that bytes without a pair pass unchanged.
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    const unsigned char pairs[][2] = {{39, 146},  {129, 252}, {130, 233}, {132, 228}, {133, 224},
                                      {137, 235}, {138, 232}, {139, 239}, {141, 236}, {142, 196},
                                      {148, 246}, {149, 242}, {151, 249}, {153, 214}, {154, 220},
                                      {211, 203}, {216, 207}};
    for (const auto& pair : pairs) table[pair[0]] = pair[1];
    return table;
  }();
  // Where char is signed, bytes from 128 up would give a negative index without the inner cast.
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
    // Tested before the digit is added, so plain can reach 9999 and one more digit takes the
    // longer path.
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
    // A non-ASCII character becomes one that no test below accepts. Cutting it to a byte could
    // produce a false digit.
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
  // Covers a lone sign or point and plain text; past here number is never empty.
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
    // An E without digits is dropped: 5E reads as 5, while 1E2 reads as 100.
    if (exponent_digits > 0) number += exponent;
  }
  const char* begin = number.data();
  // from_chars accepts a leading minus but no plus.
  if (*begin == '+') ++begin;
  double value = 0;
  std::from_chars(begin, number.data() + number.size(), value);
  // So 2.5 gives 2 and 3.5 gives 4.
  value = std::nearbyint(value);            // the default rounding mode: halves to even
  if (!(value >= -32768.0)) return -32768;  // also catches NaN
  if (value > 32767.0) return 32767;
  return static_cast<int>(value);
}

void ParseJobFile(std::string_view bytes, Job& job) {
  std::size_t start = 0;
  const std::size_t n = bytes.size();
  while (start < n) {
    std::size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      ParseLine(std::string(bytes.substr(start)), job);
      break;
    }
    ParseLine(std::string(bytes.substr(start, cr - start)), job);
    start = cr + 1;
    // CR LF is one line end. Two CRs in a row give an empty line, which ParseLine pads and then
    // drops for its empty name.
    if (start < n && bytes[start] == '\n') ++start;
  }
}

void ReadJobParameterFile(Job& job) {
  const std::u16string& path = job.run.JobFilePath;
  std::optional<std::string> bytes = job.files.ReadFile(path);
  if (!bytes) {
    job.Fail(u"Errore - Apertura del file parametri \r\n" + path);
    return;
  }
  if (bytes->empty()) {
    job.Fail(u"Errore - File parametri vuoto \r\n" + path);
    return;
  }
  ParseJobFile(*bytes, job);

  const JobSettings& settings = job.settings;
  // Opened before the variables are counted, so that OpenLog has already run when their absence is
  // reported.
  if (!Trim(settings.FileLog).empty()) {
    const bool overwrite = ToUpper(settings.LogMode) == u'O';
    if (!job.reporter.OpenLog(settings.FileLog, !overwrite)) {
      job.Fail(u"Errore - Apertura file di log \r\n" + settings.FileLog);
      return;
    }
  }
  if (job.variables.Count() == 0) {
    job.Fail(u"Errore - Nessun parametro per le sostituzioni ");
    return;
  }
  job.variables.Sort();
}

}  // namespace ormi
