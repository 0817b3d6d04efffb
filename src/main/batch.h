// ormi --batch: many jobs in one process. Standard input names the jobs, one
// a line, each as its own command line would ("job.txt", "job.txt #WORD",
// "job.txt #SWRITER"); each job runs through RunOrmi exactly as its own
// invocation would, with its own Job, Reporter, back-end and log, so that no
// job sees another's state. The streams and services must outlive the batch. After each job one
// status line goes to standard output, "<path>\t<exit status>\n", flushed: the job's output is
// saved and synced before its line is written.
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

// Runs every job of `streams`; blank lines are not jobs. Up to `jobs_at_once`
// Word jobs run side by side, each on a thread of its own, so that one job's
// wait for the disk (each output is synced before its rename, and its folder
// after) overlaps the next one's work; the status lines still come in the
// order of the list. A job starts only when no job under way writes a file it
// reads or writes, or reads a file it writes (files told apart by name: job
// file, template, output, log, and every variable's value, which may name a
// file to insert), so a job that reads an earlier job's output, or shares its
// log, runs after it as it would after a separate run. A job that needs more
// than the engine (another editor or none given, printing, a PDF, windows, the
// desktop) or whose job file cannot be read beforehand runs alone. With
// `jobs_at_once` 1 the jobs run in turn on this thread. A status line that
// cannot be written ends the batch (the caller could not learn the next
// statuses): jobs under way finish, no other starts, and the batch returns
// kBatchJobFailed.
int RunBatch(BatchStreams& streams, RunServices& services, int jobs_at_once);

// How many Word jobs a batch without windows runs side by side.
inline constexpr int kBatchJobsAtOnce = 8;

}  // namespace ormi
