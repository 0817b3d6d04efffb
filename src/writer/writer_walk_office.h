// The walk component inside the office (walk_component.cpp), as the walk
// calls it, when the office has it: the search, the substitution of plain
// paragraphs, the removals of directive paragraphs and false blocks, the
// header and the document-wide replacement are done there, many steps in one
// call. Steps that change the document wait here until the walk needs an
// answer or does something of its own in the document, so that they are made
// in the walk's order.
#pragma once

#include <com/sun/star/task/XJob.hpp>
#include <optional>
#include <string>
#include <vector>

#include "job/job.h"
#include "writer/uno_document.h"
#include "writer/uno_text.h"

namespace ormi {

struct WriterSession;

class InOfficeWalk {
 public:
  // Nothing when the office cannot make the component (not installed, or of
  // another build). The counts of its substitutions go to `run`.
  static std::optional<InOfficeWalk> Create(const WriterSession& session, RunState& run);

  // The body's text made black, then BodyElementsWithAmpersand() inside the
  // office, with each element's kind: 0 a paragraph without a directive, 1 a
  // directive paragraph, 2 a table. Nothing when the search cannot be
  // trusted. The variable table is handed over with it.
  std::optional<std::vector<UnoTextElement>> Search(const UnoDocument& document,
                                                    const VariableTable& variables,
                                                    std::vector<int>& kinds);

  // Waiting steps on the found elements: the references of the paragraphs
  // [from, to) replaced; the element k removed.
  void Substitute(std::size_t from, std::size_t to);
  void Dispose(std::size_t k);
  // The waiting steps made.
  void Flush();
  // The waiting steps made; the text of the found paragraph k now.
  std::u16string Text(std::size_t k);

  // Where a false block's removal stopped: at a directive paragraph (its text
  // and the paragraph) or at the body's end; `next` is the first found
  // element not yet met.
  struct FalseBlockStop {
    bool directive = false;
    std::u16string text;
    UnoTextElement paragraph;
    std::size_t next = 0;
  };
  // The found element k left a false block open (it is removed first when
  // `dispose`): the elements after it go, up to the next directive.
  FalseBlockStop FalseBlockFrom(std::size_t k, bool dispose);
  // The directive of the last stop left the block open (it is removed first
  // when `dispose`): the removal goes on.
  FalseBlockStop FalseBlockGoOn(bool dispose);
  // The directive of the last stop closed the block (and is removed when
  // `dispose`); whether the body goes on after it.
  bool FalseBlockEnd(bool dispose);
  // The waiting steps made; the number of the body's tables.
  int BodyTableCount();

  // The header of the page style "Standard" walked inside the office; false
  // when it holds a table, which the walk's own visit handles.
  bool WalkHeader(const UnoDocument& document);

  // The document-wide replacement: the candidates found and their entries
  // (PlanReplacements), then those of [from, to) replaced.
  std::vector<int> PlanReplacements(const UnoDocument& document);
  void Replace(std::size_t from, std::size_t to);

 private:
  struct Answer {
    sal_Int32 number = 0;
    std::size_t next = 0;
    std::u16string text;
    css::uno::Reference<css::text::XTextRange> paragraph;
  };
  // The waiting steps and then `step` (none when 0) in one call.
  Answer Run(sal_Int32 step = 0, sal_Int32 a = 0, sal_Int32 b = 0);
  FalseBlockStop Stop(const Answer& answer) const;
  void Queue(sal_Int32 step, std::size_t a, std::size_t b);
  css::uno::Any Call(std::initializer_list<css::beans::NamedValue> arguments);

  css::uno::Reference<css::task::XJob> job_;
  RunState* run_ = nullptr;
  std::vector<sal_Int32> waiting_;
};

// The document-wide replacement that ends a walk (writer_replace_all.cpp),
// inside the office when `in_office` is given.
void ReplaceAllVariables(WriterSession& session, InOfficeWalk* in_office);

}  // namespace ormi
