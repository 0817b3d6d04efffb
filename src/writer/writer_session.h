// The state of the Writer back-end during one run: the office, the output
// document with its view cursor, the element the walk is visiting and the
// flag that asks the walk to remove it. Created by the back-end; the office
// objects are set by the open step and given up by the close step. The steps
// and the walk are free functions over this state, in the files named after
// them (writer_lifecycle.cpp, writer_walk.cpp, writer_table.cpp,
// writer_replace_all.cpp, writer_insert.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "job/job.h"
#include "office/uno_office.h"
#include "template/block_state.h"
#include "writer/uno_document.h"
#include "writer/uno_layout_watch.h"
#include "writer/uno_paragraph_write.h"
#include "writer/uno_text.h"
#include "writer/writer_substitution.h"

namespace ormi {

struct WriterSession {
  explicit WriterSession(Job& job) : job(job) {}

  Job& job;
  // The conditional blocks of the walk under way.
  BlockState blocks;
  std::unique_ptr<UnoOffice> office;
  UnoDocument document;
  // From before the load up to the walk's hold on the layout.
  UnoLayoutWatch layout_watch;
  UnoViewCursor view_cursor;
  UnoTextElement current_element;
  bool dispose_current = false;
  // The walks made so far, the one under way included, and what the walk
  // under way has inserted.
  int walks = 0;
  int insertions_this_walk = 0;
  std::uint64_t inserted_bytes_this_walk = 0;
  // Visible was asked and a display could be opened: the office shows its
  // windows, and the close step may leave the document open for the user.
  bool visible = false;
  // Something was pasted through the office's clipboard in this run.
  bool pasted = false;
  // The open step came to the office: it took the kept one or ended it.
  bool office_chosen = false;
};

// The office a batch keeps between Writer jobs: the one the last job left,
// or null. The next session takes it; a session that cannot use it ends it.
std::unique_ptr<UnoOffice>& KeptOffice();

// The run steps (writer_lifecycle.cpp).
void OpenWriterDocument(WriterSession& session);
void PrintWriterDocument(WriterSession& session);
// The PDF export (writer_pdf_export.cpp).
void ExportWriterDocumentAsPdf(WriterSession& session);
void CloseWriterDocument(WriterSession& session);
// Closes the document unsaved and ends the office, unless the close step gave
// the office to the user or already ended it.
void EndOfficeAfterFailure(WriterSession& session);

// One pass over the document (writer_walk.cpp).
void WalkWriterDocument(WriterSession& session);
// One table met by the walk (writer_table.cpp); the table is the current element.
void ProcessWriterTable(WriterSession& session, bool evaluate_directives);
// A directive paragraph of the body or of a table cell (writer_insert.cpp).
void DispatchWriterDirective(WriterSession& session, const UnoTextElement& paragraph,
                             const std::u16string& text);

}  // namespace ormi
