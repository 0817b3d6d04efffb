/*
 * Decides what a command line asks for before a job is run, and builds the texts for the requests
 * that run none. The decision depends on the arguments and on whether a file of that name exists.
 * The help text begins with the usage text, so the two cannot drift apart. The version text is put
 * together on each call from the office found on the machine and the libraries in use.
 */
#include "main/command_line.h"

#include <zip.h>
#include <zlib.h>

#include <pugixml.hpp>

#include "office/office_location.h"
#include "platform/display.h"
#include "platform/text.h"

namespace ormi {

CommandLineRequest ClassifyCommandLine(const std::vector<std::string>& arguments,
                                       FileSystem& files) {
  // Joined only for this test, so that no arguments, one empty argument and several made of blanks
  // all count as nothing to run.
  std::string joined;
  for (const std::string& argument : arguments) joined += argument + " ";
  if (Trim(Utf16FromUtf8(joined)).empty()) return CommandLineRequest::kUsage;
  // Options are compared untrimmed and in this exact spelling, so "--help" with a leading blank,
  // or an unknown option such as "-x", goes on as the path of a job file.
  if (arguments.size() == 1 && !files.FileExists(Utf16FromUtf8(arguments[0]))) {
    if (arguments[0] == "--help") return CommandLineRequest::kHelp;
    if (arguments[0] == "--version") return CommandLineRequest::kVersion;
    if (arguments[0] == "--batch") return CommandLineRequest::kBatch;
  }
  return CommandLineRequest::kRunJob;
}

std::string UsageText() {
  return "Uso: ormi FILE_PARAMETRI [#WORD | #SWRITER]\n"
         "     ormi --batch < ELENCO\n"
         "     ormi --help | --version\n";
}

std::string HelpText() {
  return UsageText() +
         "\n"
         "Esegue la fusione di documento descritta dal file parametri: copia il modello\n"
         "(&FILEIN) nel documento di uscita (&FILEOUT), vi sostituisce le variabili, ne\n"
         "applica le istruzioni (&&IF, &&ELSE, &&ENDIF, &&INSERT, righe CNT), lo stampa\n"
         "e lo salva, e registra l'esito nel file di log (&FILELOG).\n"
         "\n"
         "  #WORD      il motore .docx di ORMI (predefinito)\n"
         "  #SWRITER   LibreOffice Writer, in un'istanza privata senza finestre\n"
         "  --batch    esegue i lavori elencati sull'ingresso standard, uno per riga\n"
         "             (FILE_PARAMETRI [#WORD | #SWRITER]), ciascuno come se fosse\n"
         "             avviato da solo, e scrive per ciascuno il percorso, una\n"
         "             tabulazione e il suo stato di uscita\n"
         "  --help     mostra questo aiuto\n"
         "  --version  mostra la versione di ORMI, di LibreOffice e delle librerie\n"
         "\n"
         "Stato di uscita: 0 senza messaggi, 1 dopo un messaggio \"Errore - ...\",\n"
         "2 senza editor utilizzabile o senza argomenti. Con --batch: 0 se ogni lavoro\n"
         "ha dato 0, 1 altrimenti, 2 se l'ingresso standard non si legge.\n"
         "Vedere ormi(1).\n";
}

std::string VersionText() {
  std::string text = "ormi " ORMI_VERSION "\n";
  const std::string office = FindOfficeProgramDir();
  if (office.empty()) {
    text += "LibreOffice: non trovato\n";
  } else {
    std::string version = OfficeVersion(office);
    std::string build = OfficeBuildId(office);
    // An unknown version leaves a question mark in its place, while an unknown build drops its
    // parentheses altogether.
    text += "LibreOffice " + (version.empty() ? std::string("?") : version);
    if (!build.empty()) text += " (build " + build + ")";
    text += ", " + office + "\n";
  }
  // libzip and zlib report the library loaded at run time, but PUGIXML_VERSION is fixed by the
  // header at compile time. It is a single number: 1140 gives 1140 / 1000 = 1 and 1140 / 10 % 100
  // = 14, shown as 1.14, without the last digit.
  text += std::string("libzip ") + zip_libzip_version() + ", zlib " + zlibVersion() + ", pugixml " +
          std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION / 10 % 100);
  std::string windows = WindowLibraryVersion();
  if (!windows.empty()) text += ", " + windows;
  return text + "\n";
}

}  // namespace ormi
