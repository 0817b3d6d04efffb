/*
 * Exercises the reporter against real files in a scratch folder and, where a write or an open has
 * to fail on cue, against the in-memory file system. The logs are compared byte for byte, line
 * ends included, because other programs read them. The window side is observed through the fake
 * display's record. A last test fixes how the date text used in the log's stamps treats midnight.
 */
#include "job/reporter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "job/job_settings.h"
#include "job/run_state.h"
#include "platform/clock.h"
#include "platform/fakes.h"
#include "platform/file_system.h"
#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

// Gives each test a fresh folder and a log path inside it. The display is a member, so it outlives
// the reporters that the test bodies create.
class ReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::NewTestFolder("reporter");
    ASSERT_FALSE(dir_.empty());
    log_ = Utf16FromUtf8(dir_ + "/run.log");
  }
  void TearDown() override { std::filesystem::remove_all(testing::FsPath(dir_)); }
  std::string ReadLog() {
    FileContent content = files_->ReadFile(log_);
    // A log that cannot be read gives a marker text, so it cannot pass for an empty one.
    return content ? content.bytes : "<missing>";
  }

  std::string dir_;
  std::u16string log_;
  std::unique_ptr<FileSystem> files_ = CreateFileSystem();
  testing::FakeDisplay display_;
};

TEST_F(ReporterTest, WritesHeaderMessagesAndFooter) {
  const std::time_t when = 1766400000;  // fixed, so the date text is known
  // The expected stamp comes from the same formatter, so the test does not depend on the machine's
  // time zone.
  const std::string stamp = Utf8FromUtf16(FormatGeneralDateTime(when));
  Reporter reporter(display_, [&] { return when; });
  ASSERT_TRUE(reporter.OpenLog(*files_, log_, false));
  JobSettings settings;
  // The degree sign is outside ASCII: the log must hold it as the single byte B0 of code page
  // 1252, not as the two bytes of UTF-8.
  settings.Ident = u"Pratica n\u00b0 7";
  settings.FileIn = u"/in.docx";
  settings.FileOut = u"/out.docx";
  RunState run;
  run.WordVersion = u"1.0";
  // Above 32767, the largest signed 16-bit number, so a narrower counter would show here.
  run.ResolvedCount = 40000;
  run.UnresolvedCount = 3;
  reporter.WriteLogHeader(settings, run);
  // The CR LF inside the text reaches the log unchanged, so one message makes two lines there.
  reporter.ReportMessage(u"Errore - Apertura del file parametri \r\n/job.txt");
  reporter.WriteLogFooter(run);
  reporter.CloseLog();
  EXPECT_EQ(ReadLog(),
            " \r\n"
            "ORMI - Elaboratore di testi  (Ka 2.0)\r\n"
            "---------------------------------\r\n"
            "Identificativo:   Pratica n\xb0 7\r\n"
            "Documento Input:  /in.docx\r\n"
            "Documento Output: /out.docx\r\n"
            "Versione Word:    1.0\r\n"
            "*** Elaborazione in corso " +
                stamp +
                " ***\r\n"
                "Errore - Apertura del file parametri \r\n/job.txt\r\n"
                "*** Fine elaborazione " +
                stamp +
                " ***\r\n"
                "Variabili-------------\r\n"
                "Risolte:     40000\r\n"
                "Non Risolte: 3\r\n"
                "Non Usate:   0\r\n"
                " \r\n");
  EXPECT_TRUE(reporter.ErrorReported());
  EXPECT_FALSE(reporter.MessageWindowLoaded());
}

TEST_F(ReporterTest, AppendKeepsEarlierRunsAndOverwriteEmpties) {
  {
    // The reporter's destructor at the end of the block closes the log; nothing here calls
    // CloseLog before the second reporter opens the same file.
    Reporter first(display_);
    ASSERT_TRUE(first.OpenLog(*files_, log_, false));
    first.ReportMessage(u"uno");
  }
  {
    Reporter second(display_);
    ASSERT_TRUE(second.OpenLog(*files_, log_, true));
    second.ReportMessage(u"due");
  }
  EXPECT_EQ(ReadLog(), "uno\r\ndue\r\n");
  Reporter third(display_);
  ASSERT_TRUE(third.OpenLog(*files_, log_, false));
  // Nothing was written, so the empty file shows that opening without append is itself what
  // discards the earlier lines.
  third.CloseLog();
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(ReporterTest, HeaderAndFooterNeedAnOpenLog) {
  Reporter reporter(display_);
  reporter.WriteLogHeader(JobSettings{}, RunState{});
  reporter.WriteLogFooter(RunState{});
  // Header and footer must not fall back to the window as messages do.
  EXPECT_FALSE(reporter.MessageWindowLoaded());
  EXPECT_FALSE(reporter.OpenLog(*files_, Utf16FromUtf8(dir_), false));  // a folder is no log
}

TEST_F(ReporterTest, WithoutLogMessagesGoToTheWindowLineByLine) {
  Reporter reporter(display_);
  reporter.ReportMessage(u"Errore - File parametri vuoto \r\n/job.txt");
  reporter.ReportMessage(u"Errore - Nessun parametro per le sostituzioni ");
  EXPECT_TRUE(reporter.MessageWindowLoaded());
  // Two messages share one window, and the CR LF in the first splits it, which gives three lines
  // in all.
  EXPECT_EQ(display_.record.message_windows, 1);
  EXPECT_EQ(display_.record.message_lines,
            (std::vector<std::u16string>{u"Errore - File parametri vuoto ", u"/job.txt",
                                         u"Errore - Nessun parametro per le sostituzioni "}));
  // Messages load the window without showing it; the modal display waits for the explicit call.
  EXPECT_EQ(display_.record.modal_shows, 0);
  reporter.ShowMessageWindow();
  EXPECT_EQ(display_.record.modal_shows, 1);
}

TEST(ReporterLogTest, AFailedLogWriteLosesItsLineAndIsToldOnce) {
  testing::FakeDisplay display;
  testing::MemoryFileSystem files;
  files.files[u"/run.log"] = "earlier\r\n";
  Reporter reporter(display);
  ASSERT_TRUE(reporter.OpenLog(files, u"/run.log", true));
  // Counted in appends, the second and fourth writes fail, which are "due" and "quattro". This one
  // names no cause and gets the fake's default text, seen in the expected diagnostic below.
  files.FailStep(testing::FileStep::kAppend, 2);
  files.FailStep(testing::FileStep::kAppend, 4, "Input/output error");
  ::testing::internal::CaptureStderr();
  for (const char16_t* line : {u"uno", u"due", u"tre", u"quattro"}) reporter.ReportMessage(line);
  // The second loss has a different cause, so its absence here shows that the first loss alone was
  // told.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ormi: /run.log: No space left on device\n");
  // "tre" is present: a failed write does not stop later lines from being tried.
  EXPECT_EQ(files.files[u"/run.log"], "earlier\r\nuno\r\ntre\r\n");
  // A lost line goes nowhere else: the log is the run's only report.
  EXPECT_FALSE(reporter.MessageWindowLoaded());
}

TEST(ReporterLogTest, ALogThatCannotBeOpenedGivesTheReason) {
  testing::FakeDisplay display;
  testing::MemoryFileSystem files;
  files.FailStep(testing::FileStep::kOpen, 1, "Permission denied");
  Reporter reporter(display);
  // The reason comes back with the path in front, though the forced failure gave the cause alone.
  EXPECT_EQ(reporter.OpenLog(files, u"/run.log", false).error, "/run.log: Permission denied");
  EXPECT_FALSE(reporter.LogOpen());
}

TEST(ClockTest, MidnightLeavesTheTimeOut) {
  testing::SetEnvironmentValue("TZ", "UTC");
  // Makes the C library read the new TZ value; in another zone the first instant below might not
  // be midnight.
  tzset();
  const std::u16string midnight = FormatGeneralDateTime(1766361600);  // 2025-12-22 00:00:00
  const std::u16string later = FormatGeneralDateTime(1766361601);
  // No blank means that the date stands alone, with no time after it.
  EXPECT_EQ(midnight.find(u' '), std::u16string::npos);
  EXPECT_EQ(later.substr(0, midnight.size()), midnight);
  // One second later the same date is followed by more than one further character, room for a
  // separator and a time.
  EXPECT_GT(later.size(), midnight.size() + 1);
}

}  // namespace
}  // namespace ormi
