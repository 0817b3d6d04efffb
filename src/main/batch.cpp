#include "main/batch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "job/job_file.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A job file larger than this is not a letter's: its job runs alone.
constexpr std::uint64_t kMaxScheduledJobFile = 1 << 20;

// The last component of a path, upper-cased: two paths that end alike may
// name one file (through a symlinked folder, or a letter case the file system
// does not tell apart), so they are taken as the same.
std::u16string FileKey(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  std::u16string key(Trim(slash == std::u16string_view::npos ? path : path.substr(slash + 1)));
  for (char16_t& c : key) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return key;
}

struct BatchJob {
  std::string line;
  std::u16string arguments;
  // Runs with no other job under way: it needs the office, the desktop or the
  // screen, or what it touches is not known.
  bool alone = true;
  bool writer = false;                 // "#SWRITER"
  std::vector<std::u16string> reads;   // keys of the files it reads
  std::vector<std::u16string> writes;  // keys of the files it writes
  bool done = false;
  int status = kExitOk;
  std::thread thread;  // the job's, when it ran beside others
};

bool Shares(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  for (const std::u16string& key : a) {
    if (std::find(b.begin(), b.end(), key) != b.end()) return true;
  }
  return false;
}

// True when `next` may run beside `running`: neither writes a file the other
// reads or writes.
bool Independent(const BatchJob& next, const BatchJob& running) {
  if (next.alone || running.alone) return false;
  return !Shares(next.writes, running.reads) && !Shares(next.writes, running.writes) &&
         !Shares(next.reads, running.writes);
}

// What a job touches, from its job file as it is now (read again by the run
// itself). A job whose file cannot be read, or that asks for the office, the
// desktop or the windows, runs alone.
void Plan(BatchJob& job, RunServices& services) {
  const std::u16string trimmed = Trim(job.arguments);
  const std::size_t hash = trimmed.find(u'#');
  const std::u16string path = Trim(trimmed.substr(0, hash));
  const std::u16string editor =
      hash == std::u16string::npos ? std::u16string() : Trim(trimmed.substr(hash + 1));
  job.writer = editor == u"SWRITER";
  if (editor != u"WORD") return;
  const FileContent content = services.files.ReadFile(path, kMaxScheduledJobFile);
  if (!content) return;
  Reporter silent(services.display);
  Job parsed(silent, services.display, services.files);
  ParseJobFile(content.bytes, parsed);
  const JobSettings& s = parsed.settings;
  if (s.Print || !s.FilePdf.empty() || s.WordOpen || s.Visible || s.Update) return;
  job.reads = {FileKey(path), FileKey(s.FileIn)};
  // Values may name files to insert.
  for (int i = 1; i <= parsed.variables.Count(); ++i) {
    job.reads.push_back(FileKey(parsed.variables[i].Value));
  }
  job.writes = {FileKey(s.FileOut), FileKey(s.FileLog)};
  job.alone = false;
}

}  // namespace

std::optional<std::string> StandardBatchStreams::ReadLine(bool& failed) {
  std::string line;
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    if (c == '\n') return line;
    line.push_back(static_cast<char>(c));
  }
  failed = std::ferror(stdin) != 0;
  if (failed || line.empty()) return std::nullopt;
  return line;  // the last line, without a line end
}

bool StandardBatchStreams::WriteStatusLine(const std::string& line) {
  return std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

std::string BatchJobPath(const std::string& line) {
  return Utf8FromUtf16(Trim(Utf16FromUtf8(line.substr(0, line.find('#')))));
}

int RunBatch(BatchStreams& streams, RunServices& services, int jobs_at_once) {
  std::mutex mutex;
  std::condition_variable finished;
  // Jobs read and not yet reported, in the order of the list; the first
  // `started` of them are running or done.
  std::deque<std::unique_ptr<BatchJob>> jobs;
  std::size_t started = 0;
  bool failed = false;
  bool input_ended = false;
  bool any_read = false;
  bool any_failed = false;
  bool output_refused = false;

  auto run = [&services](BatchJob& job, bool keep_office) {
    int status = kExitError;
    try {
      status = RunOrmi(job.arguments, services, keep_office);
    } catch (...) {
    }
    return status;
  };
  // The next job of the list, planned; false at the end of the input.
  auto read_next = [&] {
    while (!input_ended) {
      std::optional<std::string> line = streams.ReadLine(failed);
      if (!line) {
        input_ended = true;
        break;
      }
      any_read = true;
      if (!line->empty() && line->back() == '\r') line->pop_back();
      auto job = std::make_unique<BatchJob>();
      job->arguments = Utf16FromUtf8(*line);
      if (Trim(job->arguments).empty()) continue;
      job->line = std::move(*line);
      Plan(*job, services);
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
      return true;
    }
    return false;
  };

  // The first date written sets the locale for the process, which no other
  // thread may read meanwhile: it is set before any job runs.
  if (jobs_at_once > 1) FormatGeneralDateTime(0);

  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    // Status lines of the jobs done, in the order of the list.
    while (!jobs.empty() && started > 0 && jobs.front()->done) {
      std::unique_ptr<BatchJob> job = std::move(jobs.front());
      jobs.pop_front();
      --started;
      if (job->thread.joinable()) job->thread.join();
      if (job->status != kExitOk) any_failed = true;
      if (output_refused) continue;
      lock.unlock();
      const bool written = streams.WriteStatusLine(BatchJobPath(job->line) + "\t" +
                                                   std::to_string(job->status) + "\n");
      lock.lock();
      if (!written) {
        WriteDiagnostic(
            "--batch: l'uscita standard non accetta la riga di stato, il lotto si ferma");
        output_refused = true;
      }
    }
    if (!output_refused && started == jobs.size() && !input_ended) {
      lock.unlock();
      read_next();
      lock.lock();
      continue;
    }
    if (!output_refused && started < jobs.size()) {
      BatchJob& next = *jobs[started];
      std::size_t running = 0;
      bool free = true;
      for (std::size_t i = 0; i < started; ++i) {
        if (jobs[i]->done) continue;
        ++running;
        if (!Independent(next, *jobs[i])) free = false;
      }
      // Jobs done behind one still running wait for it to be reported, up
      // to a few for each job that may run.
      const bool room = static_cast<int>(running) < jobs_at_once &&
                        started < static_cast<std::size_t>(4 * jobs_at_once);
      if (running == 0 || (free && room)) {
        // A Writer job followed by another leaves its office to it: the next
        // line is read first.
        if (next.writer && started + 1 == jobs.size() && !input_ended) {
          lock.unlock();
          read_next();
          lock.lock();
        }
        const bool keep_office =
            next.writer && started + 1 < jobs.size() && jobs[started + 1]->writer;
        ++started;
        // A job alone runs on this thread: an office it starts is tied to
        // the thread that started it (it ends with it), and may be kept for
        // the next job.
        if (jobs_at_once <= 1 || next.alone) {
          lock.unlock();
          const int status = run(next, keep_office);
          lock.lock();
          next.status = status;
          next.done = true;
          continue;
        }
        try {
          next.thread = std::thread([&, job = &next, keep_office] {
            const int status = run(*job, keep_office);
            std::lock_guard<std::mutex> done_lock(mutex);
            job->status = status;
            job->done = true;
            finished.notify_all();
          });
        } catch (const std::system_error&) {
          // No thread to be had: the job runs here, once the others are done.
          --started;
          finished.wait(lock, [&] {
            return std::all_of(jobs.begin(), jobs.begin() + started,
                               [](const auto& job) { return job->done; });
          });
          ++started;
          lock.unlock();
          const int status = run(next, keep_office);
          lock.lock();
          next.status = status;
          next.done = true;
        }
        continue;
      }
    }
    const bool running = std::any_of(jobs.begin(), jobs.begin() + started,
                                     [](const auto& job) { return !job->done; });
    if (!running) {
      if (jobs.empty() || output_refused) break;
      continue;
    }
    finished.wait(lock);
  }
  lock.unlock();

  if (output_refused) return kBatchJobFailed;
  if (failed) {
    WriteDiagnostic("--batch: impossibile leggere l'ingresso standard");
    if (!any_read) return kBatchCannotStart;
    return kBatchJobFailed;
  }
  return any_failed ? kBatchJobFailed : kBatchOk;
}

}  // namespace ormi
