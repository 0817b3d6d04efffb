#include "main/batch.h"

#include "platform/diagnostics.h"
#include "platform/text.h"

namespace ormi {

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

int RunBatch(BatchStreams& streams, RunServices& services) {
  bool failed = false;
  bool started = false;
  bool any_failed = false;
  for (;;) {
    std::optional<std::string> line = streams.ReadLine(failed);
    if (!line) break;
    started = true;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    const std::u16string arguments = Utf16FromUtf8(*line);
    if (Trim(arguments).empty()) continue;
    const int status = RunOrmi(arguments, services);
    if (status != kExitOk) any_failed = true;
    if (!streams.WriteStatusLine(BatchJobPath(*line) + "\t" + std::to_string(status) + "\n")) {
      WriteDiagnostic("--batch: l'uscita standard non accetta la riga di stato, il lotto si ferma");
      return kBatchJobFailed;
    }
  }
  if (failed) {
    WriteDiagnostic("--batch: impossibile leggere l'ingresso standard");
    if (!started) return kBatchCannotStart;
    return kBatchJobFailed;
  }
  return any_failed ? kBatchJobFailed : kBatchOk;
}

}  // namespace ormi
