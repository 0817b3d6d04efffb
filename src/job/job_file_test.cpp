/*
 * Checks the job-file parser on bytes built in the test, and the reader around it on files placed
 * in the fixture's file service. Parser tests pass lines straight to ParseJobFile and look at the
 * job's settings, variables and table names. Reader tests set JobFilePath and the file content
 * first, call ReadJobParameterFile, then look at the message, the log and the order of the
 * variables. Each case gets a fresh fixture, so nothing carries over from the one before.
 * Variables are indexed from 1.
 */
#include "job/job_file.h"

#include <gtest/gtest.h>

#include "job/job_fixture.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A job-file line with its fixed columns: name 1-16, row 17-20, type 21, value 22+.
std::string Line(std::string name, std::string row = "", std::string type = "",
                 std::string value = "") {
  // resize cuts as well as pads, so a field that is too long cannot shift the ones after it.
  // Line("A", "1", "C", "x") gives 22 bytes: 16 for the name, 4 for the row, the type and the
  // value.
  name.resize(16, ' ');
  row.resize(4, ' ');
  type.resize(1, ' ');
  return name + row + type + value;
}

using Fixture = testing::JobFixture;

// The rows -2.5, 2.5 and 3.5 give -2, 2 and 4 because halves go to the even number, and 9E99 is
// clamped to 32767. A row with no digits gives 0, and so does "zzzz", since only the upper-case
// form declares a table name. The point becomes a comma for type D but not for N. The byte \x85 is
// converted as a DOS letter, while \xe8 is in no conversion pair and reads as Windows-1252
// directly.
TEST(JobFileTest, FieldsOfVariableLines) {
  struct Case {
    std::string line;
    std::u16string name;
    int row;
    char16_t type;
    std::u16string value;
  } cases[] = {
      {Line("cliente", "   1", "c", "  Rossi Mario  "), u"CLIENTE", 1, u'C', u"Rossi Mario"},
      {"SOLONOME", u"SOLONOME", 0, u' ', u""},
      {Line("  IMPORTO  ", "0003", "D", "1234.56"), u"IMPORTO", 3, u'D', u"1234,56"},
      {Line("IMPORTO", "  3 ", "N", "1234.56"), u"IMPORTO", 3, u'N', u"1234.56"},
      {Line("A", "abcd", "C", "x"), u"A", 0, u'C', u"x"},
      {Line("A", "zzzz", "C", "x"), u"A", 0, u'C', u"x"},
      {Line("A", "-2.5", "C", "x"), u"A", -2, u'C', u"x"},
      {Line("A", " 2.5", "C", "x"), u"A", 2, u'C', u"x"},
      {Line("A", " 3.5", "C", "x"), u"A", 4, u'C', u"x"},
      {Line("A", "9E99", "C", "x"), u"A", 32767, u'C', u"x"},
      {Line("A", "-9E9", "C", "x"), u"A", -32768, u'C', u"x"},
      {Line("NOTE", "", "C", "riga uno\nriga due"), u"NOTE", 0, u'C', u"riga uno\rriga due"},
      {Line("DELL'ANNO", "", "C", "l'anno"), u"DELL\u2019ANNO", 0, u'C', u"l\u2019anno"},
      {Line("CITTA", "", "C", "Citt\x85 \x8a \x81"), u"CITTA", 0, u'C',
       u"Citt\u00e0 \u00e8 \u00fc"},
      {Line("CITTA", "", "C", "\xe8"), u"CITTA", 0, u'C', u"\u00e8"},
      // Only the blank is trimmed: a no-break space at either end stays.
      {Line("\xa0nome", "", "C", "\xa0 valore \xa0"), u"\u00a0NOME", 0, u'C',
       u"\u00a0 valore \u00a0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Fixture f;
    ParseJobFile(c.line, f.job);
    // An assertion rather than an expectation: it leaves the test before variables[1] is read from
    // an empty table.
    ASSERT_EQ(f.job.variables.Count(), 1);
    const Variable& v = f.job.variables[1];
    EXPECT_EQ(v.Name, c.name);
    EXPECT_EQ(v.Row, c.row);
    EXPECT_EQ(v.Type, c.type);
    EXPECT_EQ(v.Value, c.value);
  }
}

// Covers how keywords treat the rest of their line. Names match in either case and values lose
// their outer blanks; of the two &FILEOUT lines the later one wins. Row and type are ignored, and
// a switch is set by its name alone, so &PDFA with the value "no" still turns PdfA on.
TEST(JobFileTest, KeywordsSetTheJobSettings) {
  Fixture f;
  const std::string file =
      Line("&ident", "", "", "Pratica 7") + "\r\n" + Line("&FILEIN", "", "", " /tmp/in.docx ") +
      "\r\n" + Line("&FILEOUT", "", "", "/tmp/first.docx") + "\r\n" +
      Line("&FILEOUT", "", "", "/tmp/out.docx") + "\r\n" + Line("&FILELOG", "", "", "/tmp/x.log") +
      "\r" + "&LOGAPPEND\r\n" + "&VISIBILE\r&UPDATE\r&WORDOPEN\r&WORDSAVE\r&PRINT\r" +
      "&OOVALUTACMDCELL\r" + Line("&OONOSHAPE", "12", "X", "ignored") + "\r\n" +
      Line("&filepdf", "", "", " /tmp/out.pdf ") + "\r\n" + Line("&PDFA", "1", "X", "no") + "\r\n";
  ParseJobFile(file, f.job);
  const JobSettings& s = f.job.settings;
  EXPECT_EQ(s.Ident, u"Pratica 7");
  EXPECT_EQ(s.FileIn, u"/tmp/in.docx");
  EXPECT_EQ(s.FileOut, u"/tmp/out.docx");
  EXPECT_EQ(s.FileLog, u"/tmp/x.log");
  EXPECT_EQ(s.FilePdf, u"/tmp/out.pdf");
  EXPECT_EQ(s.LogMode, u'A');
  EXPECT_TRUE(s.Visible && s.Update && s.WordOpen && s.WordSave && s.Print && s.OoEvaluateCmdCell &&
              s.OoNoShape && s.PdfA);
  // A recognised keyword ends the parsing of its line, so it never also becomes a variable.
  EXPECT_EQ(f.job.variables.Count(), 0);
}

TEST(JobFileTest, DefaultsWhenNoKeywords) {
  Fixture f;
  ParseJobFile(Line("A", "1", "C", "x"), f.job);
  const JobSettings& s = f.job.settings;
  // u'O' is the mode in which the reader opens the log to overwrite it; &LOGAPPEND replaces it
  // with u'A'.
  EXPECT_EQ(s.LogMode, u'O');
  EXPECT_FALSE(s.Visible || s.Update || s.WordOpen || s.WordSave || s.Print ||
               s.OoEvaluateCmdCell || s.OoNoShape || s.PdfA);
  EXPECT_EQ(s.FilePdf, u"");
}

TEST(JobFileTest, LineEndsAtCarriageReturnOnly) {
  Fixture f;
  // A lone line feed stays in the line (and becomes a CR in the value).
  ParseJobFile(Line("A", "", "C", "uno\ndue") + "\r\n" + Line("B", "", "C", "tre") + "\r" +
                   Line("C", "", "C", "quattro"),
               f.job);
  // Three lines come from one CR LF and one bare CR: the line feed right after a CR is skipped,
  // and the last line counts without any line end.
  ASSERT_EQ(f.job.variables.Count(), 3);
  EXPECT_EQ(f.job.variables[1].Value, u"uno\rdue");
  EXPECT_EQ(f.job.variables[3].Name, u"C");
}

// A ZZZZ line has its name cleared once it is recorded, so it can become neither a keyword nor a
// variable, even when the name is &PRINT. The lower-case "zzzz" is an ordinary row field that
// reads as 0, which leaves ALTRO as the single variable.
TEST(JobFileTest, TableNameLines) {
  Fixture f;
  ParseJobFile(Line("cntrighe", "ZZZZ") + "\r\n" + Line("&PRINT", "ZZZZ") + "\r\n" +
                   Line("CNTRIGHE", "ZZZZ") + "\r\n" + Line("", "ZZZZ") + "\r\n" +
                   Line("ALTRO", "zzzz", "C", "v"),
               f.job);
  EXPECT_TRUE(f.job.table_names.IsTableName(u"CntRighe"));
  EXPECT_TRUE(f.job.table_names.IsTableName(u"&print"));
  EXPECT_FALSE(f.job.settings.Print);       // a declared name sets nothing
  EXPECT_EQ(f.job.table_names.Count(), 2);  // duplicate and empty names skipped
  EXPECT_FALSE(f.job.table_names.IsTableName(u"ALTRO"));
  ASSERT_EQ(f.job.variables.Count(), 1);
  EXPECT_EQ(f.job.variables[1].Name, u"ALTRO");
}

// The cases follow the order of the reader's checks: file readable, file not empty, log opened, at
// least one variable. The blank-lines case gets past the first two but stores nothing, as a line
// without a name is dropped. The log case holds a variable A, so its only failure is the log.
TEST(JobFileTest, ReadFailures) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::u16string log;
    std::u16string message;
    bool log_open;
  } cases[] = {
      {"missing file", std::nullopt, u"", u"Errore - Apertura del file parametri \r\n/job.txt",
       false},
      {"empty file", "", u"", u"Errore - File parametri vuoto \r\n/job.txt", false},
      {"blank lines only", "\r\n   \r\n\r\n", u"",
       u"Errore - Nessun parametro per le sostituzioni ", false},
      {"keywords only", "&PRINT\r\n", u"", u"Errore - Nessun parametro per le sostituzioni ",
       false},
      {"unwritable log", Line("&FILELOG", "", "", "/nonexistent-dir/x.log") + "\r\nA\r\n",
       u"/nonexistent-dir/x.log", u"Errore - Apertura file di log \r\n/nonexistent-dir/x.log",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.job.run.JobFilePath = u"/job.txt";
    // Without content the path is left out of the file service, which is the missing-file case.
    if (c.content) f.files.files[u"/job.txt"] = *c.content;
    if (!c.log.empty()) f.files.FailStep(testing::FileStep::kOpen, 1, "No such file or directory");
    ReadJobParameterFile(f.job);
    EXPECT_EQ(f.job.run.CurrentMessage, c.message);
    EXPECT_EQ(f.reporter.LogOpen(), c.log_open);
    // Before the log is open, messages go to the window, one line per line.
    std::u16string shown;
    // A message holding a line break is shown as several lines. Each is given its line end back,
    // which is why the expected text has one more at its end.
    for (const auto& line : f.display.record.message_lines) shown += line + u"\r\n";
    EXPECT_EQ(shown, c.message + u"\r\n");
  }
}

// Template and output are both refused as the log, and append mode makes no difference. The check
// runs before the log is opened, so the document keeps its content.
TEST(JobFileTest, TheLogIsNeverTheTemplateOrTheOutput) {
  struct Case {
    const char* name;
    std::string keywords;
  } cases[] = {
      {"the template", Line("&FILEIN", "", "", "/in.docx")},
      {"the template, appended to", Line("&FILEIN", "", "", " /in.docx") + "\r\n&LOGAPPEND"},
      {"the output", Line("&FILEOUT", "", "", "/in.docx")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.job.run.JobFilePath = u"/job.txt";
    f.files.files[u"/in.docx"] = "PK template";
    f.files.files[u"/job.txt"] =
        c.keywords + "\r\n" + Line("&FILELOG", "", "", "/in.docx") + "\r\nA\r\n";
    ::testing::internal::CaptureStderr();
    ReadJobParameterFile(f.job);
    // The message names only the path; the reason, that both are the same file, goes to standard
    // error through the second form of Job::Fail.
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().starts_with("ormi: /in.docx: the same"));
    EXPECT_EQ(f.job.run.CurrentMessage, u"Errore - Apertura file di log \r\n/in.docx");
    EXPECT_FALSE(f.reporter.LogOpen());
    EXPECT_EQ(f.files.files[u"/in.docx"], "PK template");
  }
}

// The log is opened before the variables are counted, so this failure is written to it and not
// shown in the window. The reader leaves the log open on this path.
TEST(JobFileTest, NoVariablesIsLoggedWhenTheLogIsOpen) {
  Fixture f;
  const std::string log = "/run.log";
  f.job.run.JobFilePath = u"/job.txt";
  f.files.files[u"/job.txt"] = Line("&FILELOG", "", "", log) + "\r\n";
  ReadJobParameterFile(f.job);
  EXPECT_TRUE(f.reporter.LogOpen());
  EXPECT_TRUE(f.display.record.message_lines.empty());
  f.reporter.CloseLog();
  EXPECT_EQ(f.files.files[u"/run.log"], "Errore - Nessun parametro per le sostituzioni \r\n");
}

// ParseJobFile keeps the order of the file; the sort is the reader's last step, by name and then
// by row. B2, A5, B1, A1 therefore become A1, A5, B1, B2.
TEST(JobFileTest, ReadSortsTheTable) {
  Fixture f;
  f.job.run.JobFilePath = u"/job.txt";
  f.files.files[u"/job.txt"] = Line("B", "2") + "\r\n" + Line("A", "5") + "\r\n" + Line("B", "1") +
                               "\r\n" + Line("A", "1") + "\r\n";
  ReadJobParameterFile(f.job);
  ASSERT_EQ(f.job.variables.Count(), 4);
  std::u16string order;
  for (int i = 1; i <= 4; ++i) {
    order += f.job.variables[i].Name + Utf16FromUtf8(std::to_string(f.job.variables[i].Row));
  }
  EXPECT_EQ(order, u"A1A5B1B2");
}

TEST(JobFileTest, JunkNeverBreaksTheReader) {
  Fixture f;
  std::string junk;
  // 7919 is odd, so every run of 256 steps yields each byte value once, CR and LF included. The
  // largest product, 99999 * 7919, still fits a 32-bit int.
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  // The leading CR LF closes the last junk line, so the long line starts at its first column.
  junk += "\r\n" + Line("lunga", "", "c", std::string(1 << 20, 'x'));  // a 1 MB line
  ParseJobFile(junk, f.job);
  // Whatever the bytes, every variable read has a name, trimmed and in upper
  // case, a row in range, an upper-case type and no line feed in its value;
  // and the long line after the junk is read whole.
  const int count = f.job.variables.Count();
  // More than one variable is needed, or the loop would check the long line alone and none of the
  // junk.
  ASSERT_GT(count, 1);
  for (int i = 1; i <= count; ++i) {
    const Variable& v = f.job.variables[i];
    SCOPED_TRACE(i);
    EXPECT_FALSE(v.Name.empty());
    EXPECT_EQ(v.Name, Trim(v.Name));
    EXPECT_EQ(v.Name, ToUpper(v.Name));
    EXPECT_GE(v.Row, -32768);
    EXPECT_LE(v.Row, 32767);
    EXPECT_EQ(v.Type, ToUpper(v.Type));
    EXPECT_EQ(v.Value.find(u'\n'), std::u16string::npos);
  }
  // Nothing has sorted the table, so the last line of the input is still the last variable.
  const Variable& last = f.job.variables[count];
  EXPECT_EQ(last.Name, u"LUNGA");
  EXPECT_EQ(last.Type, u'C');
  EXPECT_EQ(last.Value, std::u16string(1 << 20, u'x'));
}

}  // namespace
}  // namespace ormi
