/*
 * Matches the editor name exactly, upper case included, and hands the job to that back-end's own
 * factory.
 */
#include "main/backends.h"

#include "word/word_backend.h"
#include "writer/writer_backend.h"

namespace ormi {

std::unique_ptr<Backend> CreateBackend(const std::u16string& kind, Job& job) {
  if (kind == u"WORD") return CreateWordBackend(job);
  if (kind == u"SWRITER") return CreateWriterBackend(job);
  return nullptr;
}

}  // namespace ormi
