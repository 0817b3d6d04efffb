/*
 * Drives RunBatch over input lines, job files and a back-end held in memory, and checks the status
 * lines, the order of the jobs and the status of the batch. Jobs run one at a time, so the
 * back-ends can append to one shared string without a lock. That string belongs to the fixture and
 * outlasts a batch, so a test that compares it after a second run has to clear it first.
 */
#include "main/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/messages.h"
#include "platform/fakes.h"
#include "platform/text.h"

namespace ormi {
namespace {

// Lines given in memory; status lines kept.
class MemoryBatchStreams : public BatchStreams {
 public:
  explicit MemoryBatchStreams(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::string> ReadLine(bool& failed) override {
    // The failure shows only once the given lines have run out, so a test can let jobs run before
    // the input breaks.
    if (next_ == lines_.size()) {
      failed = fail_at_end;
      return std::nullopt;
    }
    return lines_[next_++];
  }
  bool WriteStatusLine(const std::string& line) override {
    if (refuse_writes) return false;
    output += line;
    return true;
  }
  bool fail_at_end = false;
  bool refuse_writes = false;
  std::string output;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// A back-end that fails the open step of any job whose job file says so, and
// records which editor each job asked for and whether it saw another job's
// state (the run state and the variables are the job's own).
class CheckingBackend : public Backend {
 public:
  CheckingBackend(Job& job, std::string& seen) : job_(job), seen_(seen) {}
  void Open() override {
    // The counters are read before this job sets them, so the sum is 0 unless an earlier job's
    // state leaked in; the 7 stored below would then appear in the next entry.
    seen_ += Utf8FromUtf16(job_.run.EditorKind) + ":" +
             std::to_string(job_.run.ResolvedCount + job_.run.UnresolvedCount) + " ";
    if (job_.settings.Ident == u"FAIL") job_.Fail(messages::kWordCannotOpen);
    job_.run.ResolvedCount = 7;  // a counter the next job must not see
  }
  void Walk() override {}
  void Print() override {}
  void ExportPdf() override {}
  void Close() override {}

 private:
  Job& job_;
  std::string& seen_;
};

struct FakeBatch {
  testing::FakeDisplay display;
  testing::MemoryFileSystem files;
  std::string seen;

  int Run(MemoryBatchStreams& streams) {
    // A line without an editor gets WORD from the last function. For an unknown name the factory
    // returns null, which ends that job with status 2 and leaves no entry in the record.
    RunServices services{display, files,
                         [this](const std::u16string& kind, Job& job) -> std::unique_ptr<Backend> {
                           if (kind != u"WORD" && kind != u"SWRITER") return nullptr;
                           return std::make_unique<CheckingBackend>(job, seen);
                         },
                         [] { return std::u16string(u"WORD"); }};
    return RunBatch(streams, services, 1);
  }
};

// In the third case the blank lines give neither a job nor a status line, the carriage return and
// the blanks around the path are dropped, and the failing job does not stop the one after it:
// statuses 0, 1, 0 make the batch return 1.
TEST(BatchTest, EachJobRunsAloneAndGetsItsStatusLine) {
  FakeBatch batch;
  batch.files.files[u"/ok.txt"] = "&IDENT               OK\r\nA                  Cx\r\n";
  batch.files.files[u"/bad.txt"] = "&IDENT               FAIL\r\nA                  Cx\r\n";
  struct Case {
    std::vector<std::string> lines;
    std::string output;
    std::string seen;
    int status;
  } cases[] = {
      {{}, "", "", kBatchOk},
      {{"/ok.txt", "/ok.txt #SWRITER"}, "/ok.txt\t0\n/ok.txt\t0\n", "WORD:0 SWRITER:0 ", kBatchOk},
      {{" /ok.txt  #WORD\r", "", "   ", "/bad.txt#WORD", "/ok.txt"},
       "/ok.txt\t0\n/bad.txt\t1\n/ok.txt\t0\n",
       "WORD:0 WORD:0 WORD:0 ",
       kBatchJobFailed},
      {{"/ok.txt #NOTEPAD", "/ok.txt"}, "/ok.txt\t2\n/ok.txt\t0\n", "WORD:0 ", kBatchJobFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    batch.seen.clear();
    MemoryBatchStreams streams(c.lines);
    EXPECT_EQ(batch.Run(streams), c.status);
    EXPECT_EQ(streams.output, c.output);
    EXPECT_EQ(batch.seen, c.seen);
  }
}

TEST(BatchTest, UnreadableInputAndRefusedOutput) {
  FakeBatch batch;
  batch.files.files[u"/ok.txt"] = "&IDENT               OK\r\nA                  Cx\r\n";
  MemoryBatchStreams unreadable({});
  unreadable.fail_at_end = true;
  EXPECT_EQ(batch.Run(unreadable), kBatchCannotStart);
  EXPECT_EQ(batch.seen, "");

  // One job has been read before the input fails, so the batch returns 1 and not 2, although that
  // job itself gave 0.
  MemoryBatchStreams cut({"/ok.txt"});
  cut.fail_at_end = true;
  EXPECT_EQ(batch.Run(cut), kBatchJobFailed);
  EXPECT_EQ(cut.output, "/ok.txt\t0\n");

  batch.seen.clear();
  MemoryBatchStreams refused({"/ok.txt", "/ok.txt"});
  // The refusal is noticed only after the first job has run, so that job is still in the record;
  // the second line is not even read.
  refused.refuse_writes = true;
  EXPECT_EQ(batch.Run(refused), kBatchJobFailed);
  EXPECT_EQ(batch.seen, "WORD:0 ");  // the second job is not run
}

}  // namespace
}  // namespace ormi
