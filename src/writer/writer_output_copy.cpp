#include "writer/writer_output_copy.h"

#include "platform/text.h"

namespace ormi {

bool CopyTemplateToOutput(Job& job) {
  JobSettings& settings = job.settings;
  settings.FileIn = Trim(settings.FileIn);
  if (settings.FileIn.empty()) {
    job.Fail(u"Errore - Manca il nome del file di Input");
    return false;
  }
  if (!job.files.FileExists(settings.FileIn)) {
    job.Fail(u"Errore - File di Input inesistente");
    return false;
  }
  settings.FileOut = Trim(settings.FileOut);
  if (settings.FileOut.empty()) {
    job.Fail(u"Errore - Manca il nome del file di Output");
    return false;
  }
  if (!job.files.CopyFile(settings.FileIn, settings.FileOut)) {
    job.Fail(u"Errore - Copia nel file di Output non riuscita");
    return false;
  }
  return true;
}

}  // namespace ormi
