// Every fixed text a run shows its user, in one place: the messages a step
// reports through Job::Fail ("Errore - ..."), the labels of the log's header
// and footer, the warning box and the caption of the progress window. The
// texts are the program's interface with the people and programs that read its
// log, so each is kept exactly as it has always been written, trailing blanks
// included. Code everywhere uses these names, never a literal of its own.
#pragma once

#include <string>
#include <string_view>

namespace ormi::messages {

// What every failure message begins with.
inline constexpr std::u16string_view kErrorPrefix = u"Errore - ";

// The job parameter file and the log; the first three are followed by CR LF and
// the path concerned (see WithPath).
inline constexpr std::u16string_view kJobFileNotOpened = u"Errore - Apertura del file parametri ";
inline constexpr std::u16string_view kJobFileEmpty = u"Errore - File parametri vuoto ";
inline constexpr std::u16string_view kLogNotOpened = u"Errore - Apertura file di log ";
inline constexpr std::u16string_view kNoVariables =
    u"Errore - Nessun parametro per le sostituzioni ";

// The checks that begin the open step, the same for both back-ends.
inline constexpr std::u16string_view kNoInputName = u"Errore - Manca il nome del file di Input";
inline constexpr std::u16string_view kInputMissing = u"Errore - File di Input inesistente";
inline constexpr std::u16string_view kNoOutputName = u"Errore - Manca il nome del file di Output";
inline constexpr std::u16string_view kOutputCopyFailed =
    u"Errore - Copia nel file di Output non riuscita";

// The steps of the Word back-end.
inline constexpr std::u16string_view kWordCannotOpen = u"Errore - Word non apre il documento";
inline constexpr std::u16string_view kWordNotClosed = u"Errore - Chiusura di word";

// The steps of the Writer back-end.
inline constexpr std::u16string_view kWriterCannotOpen = u"Errore - Write non apre il documento";
inline constexpr std::u16string_view kWriterNotClosed = u"Errore - Chiusura di Write";

// The steps of both back-ends.
inline constexpr std::u16string_view kSaveFailed = u"Errore - Salvataggio del documento";
inline constexpr std::u16string_view kCloseFailed = u"Errore - Chiusura del documento";
inline constexpr std::u16string_view kPrintFailed = u"Errore - Stampa non riuscita";
// A walk the word processor broke off where the step has no message of its
// own: the document could not be worked on, and the run must not go on to save
// it as if it had been.
inline constexpr std::u16string_view kWalkFailed =
    u"Errore - Elaborazione del documento non riuscita";
// No PDF could be made: no office to render the document, the export failed,
// or the PDF could not be written.
inline constexpr std::u16string_view kPdfExportFailed = u"Errore - Esportazione PDF non riuscita";

// The directives.
inline constexpr std::u16string_view kTooManyIf = u"Errore - ElaboraIf (Troppe IF)";
inline constexpr std::u16string_view kTooManyElse = u"Errore - ElaboraIf (Troppe ELSE)";
inline constexpr std::u16string_view kTooManyEndIf = u"Errore - ElaboraIf (Troppe ENDIF)";
inline constexpr std::u16string_view kInsertNoAmpersand = u"Errore - ElaboraInsert (Manca &)";
inline constexpr std::u16string_view kInsertFailed = u"Errore - ElaboraInsert (Inserimento)";

// "<message>" CR LF "<path>": the job file and log messages name their file on
// a line of its own.
inline std::u16string WithPath(std::u16string_view message, std::u16string_view path) {
  std::u16string text(message);
  text += u"\r\n";
  text += path;
  return text;
}

// The insertion whose variable is not in the table.
inline std::u16string InsertUndefined(std::u16string_view name) {
  std::u16string text(u"Errore - ElaboraInsert (Variabile ");
  text += name;
  text += u" Non definita)";
  return text;
}

// The one text that is not reported through the log or the message window:
// the warning box of a run that finds no word processor.
inline constexpr std::u16string_view kNoEditorWarning = u"ATTENZIONE: Nessun editor installato!";

// The caption of the progress window during the Writer replace-all pass.
inline constexpr std::u16string_view kProgressCaption = u"Elaborazione caselle di testo...";

// The log header: a blank line, the title and its rule, four labelled lines
// (labels of 18 characters), then the start line with the date and time.
inline constexpr std::u16string_view kLogBlankLine = u" ";
inline constexpr std::u16string_view kLogTitle = u"ORMI - Elaboratore di testi  (Ka 2.0)";
inline constexpr std::u16string_view kLogTitleRule = u"---------------------------------";
inline constexpr std::u16string_view kLogIdentLabel = u"Identificativo:   ";
inline constexpr std::u16string_view kLogInputLabel = u"Documento Input:  ";
inline constexpr std::u16string_view kLogOutputLabel = u"Documento Output: ";
inline constexpr std::u16string_view kLogWordVersionLabel = u"Versione Word:    ";
inline constexpr std::u16string_view kLogStartOpening = u"*** Elaborazione in corso ";
inline constexpr std::u16string_view kLogStampClosing = u" ***";

// The log footer: the end line with the date and time, the counters' heading
// and three counters (labels of 13 characters), then a blank line.
inline constexpr std::u16string_view kLogEndOpening = u"*** Fine elaborazione ";
inline constexpr std::u16string_view kLogCountersHeading = u"Variabili-------------";
inline constexpr std::u16string_view kLogResolvedLabel = u"Risolte:     ";
inline constexpr std::u16string_view kLogUnresolvedLabel = u"Non Risolte: ";
inline constexpr std::u16string_view kLogNotUsedLabel = u"Non Usate:   ";

}  // namespace ormi::messages
