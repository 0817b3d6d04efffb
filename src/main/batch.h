// ormi --batch: many jobs in one process. Standard input names the jobs, one
// a line, each as its own command line would ("job.txt", "job.txt #WORD",
// "job.txt #SWRITER"); each job runs through RunOrmi exactly as its own
// invocation would, with its own Job, Reporter, back-end and log, so that no
// job sees another's state. After each job one status line goes to standard
// output, "<path>\t<exit status>\n", flushed: the job's output is saved and
// synced before its line is written.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "main/run_sequence.h"

namespace ormi {

// The status of a batch: every job exited 0, or at least one did not.
inline constexpr int kBatchOk = 0;
inline constexpr int kBatchJobFailed = 1;
// Standard input cannot be read at all: no job runs.
inline constexpr int kBatchCannotStart = 2;

// Where a batch reads its jobs and writes its status lines.
class BatchStreams {
 public:
  virtual ~BatchStreams() = default;
  // The next line without its line end; nullopt at the end of the input, and
  // `failed` set when reading failed instead.
  virtual std::optional<std::string> ReadLine(bool& failed) = 0;
  // Writes and flushes one status line; false when it could not.
  virtual bool WriteStatusLine(const std::string& line) = 0;
};

// Standard input and standard output.
class StandardBatchStreams : public BatchStreams {
 public:
  std::optional<std::string> ReadLine(bool& failed) override;
  bool WriteStatusLine(const std::string& line) override;
};

// The job-file path a batch line names, as its status line shows it: the text
// before the editor's "#", without the blanks around it.
std::string BatchJobPath(const std::string& line);

// Runs every job of `streams` in turn. Blank lines are not jobs. A status line
// that cannot be written ends the batch (the caller could not learn the next
// statuses), with kBatchJobFailed.
int RunBatch(BatchStreams& streams, RunServices& services);

}  // namespace ormi
