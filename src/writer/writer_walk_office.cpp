/*
 * Turns the walk's operations into calls of a single UNO job, each call a list of named values
 * whose "Action" entry selects the operation. Search hands over the document and the variables and
 * returns the elements that later steps name by index. Substitute and Dispose only append to
 * waiting_; Run sends everything waiting in one call, with an optional last step whose answer it
 * unpacks. WalkHeader and PlanReplacements flush first, so that earlier changes are in the
 * document before they look at it. Counts from the answers are added to the caller's RunState.
 */
#include "writer/writer_walk_office.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include "office/uno_string.h"
#include "writer/walk_steps.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

// createFromAscii takes 7-bit text only, which the literal names passed here are.
css::beans::NamedValue Named(const char* name, const css::uno::Any& value) {
  return css::beans::NamedValue(rtl::OUString::createFromAscii(name), value);
}

css::uno::Any Action(const char* name) {
  return css::uno::Any(rtl::OUString::createFromAscii(name));
}

}  // namespace

// Any failure on the way gives nullopt instead of an exception. The walk keeps a plain pointer to
// `run`, so the RunState has to outlive it.
std::optional<InOfficeWalk> InOfficeWalk::Create(const WriterSession& session, RunState& run) {
  if (!session.office) return std::nullopt;
  const css::uno::Reference<css::uno::XComponentContext>& context = session.office->Context();
  if (!context.is()) return std::nullopt;
  css::uno::Reference<css::task::XJob> job;
  try {
    // UNO_QUERY leaves job empty, without throwing, when nothing was created or the object has no
    // XJob; the check after the try block catches both.
    job.set(context->getServiceManager()->createInstanceWithContext(ORMI_WALK_SERVICE, context),
            css::uno::UNO_QUERY);
  } catch (const css::uno::Exception&) {
    return std::nullopt;
  }
  if (!job.is()) return std::nullopt;
  InOfficeWalk walk;
  walk.job_ = job;
  walk.run_ = &run;
  return walk;
}

std::optional<std::vector<UnoTextElement>> InOfficeWalk::Search(const UnoDocument& document,
                                                                const VariableTable& variables,
                                                                std::vector<int>& kinds) {
  const sal_Int32 count = variables.Count();
  css::uno::Sequence<rtl::OUString> names(count), values(count);
  css::uno::Sequence<sal_Int32> rows(count);
  std::u16string types;
  // The table counts from 1 and the sequences from 0. `types` gets one UTF-16 unit per variable,
  // so its position i - 1 belongs to the same variable as names[i - 1].
  for (int i = 1; i <= count; ++i) {
    names[i - 1] = ToOUString(variables[i].Name);
    values[i - 1] = ToOUString(variables[i].Value);
    rows[i - 1] = variables[i].Row;
    types.push_back(variables[i].Type);
  }
  css::uno::Any found =
      Call({Named("Action", Action("Search")), Named("Document", css::uno::Any(document.Get())),
            Named("Names", css::uno::Any(names)), Named("Values", css::uno::Any(values)),
            Named("Rows", css::uno::Any(rows)), Named("Types", css::uno::Any(ToOUString(types)))});
  css::uno::Sequence<css::uno::Any> parts;
  if (!(found >>= parts) || parts.getLength() != 3) return std::nullopt;
  css::uno::Sequence<css::uno::Reference<css::text::XTextRange>> paragraphs;
  css::uno::Sequence<css::uno::Reference<css::uno::XInterface>> tables;
  css::uno::Sequence<sal_Int16> kind_list;
  parts[0] >>= paragraphs;
  parts[1] >>= tables;
  parts[2] >>= kind_list;
  std::vector<UnoTextElement> elements;
  // Cleared only once the answer has the right form, so after nullopt the caller's list is as it
  // was.
  kinds.clear();
  // The three lists share one index: kinds 0, 2, 1 take paragraphs[0], tables[1] and
  // paragraphs[2].
  for (sal_Int32 i = 0; i < kind_list.getLength(); ++i) {
    kinds.push_back(kind_list[i]);
    elements.push_back(kind_list[i] == 2 ? UnoTextElement(tables[i])
                                         : UnoTextElement(paragraphs[i]));
  }
  return elements;
}

// Each step takes exactly three numbers, unused places filled with 0; Substitute relies on this
// when it looks back from the end.
void InOfficeWalk::Queue(sal_Int32 step, std::size_t a, std::size_t b) {
  waiting_.push_back(step);
  waiting_.push_back(static_cast<sal_Int32>(a));
  waiting_.push_back(static_cast<sal_Int32>(b));
}

void InOfficeWalk::Substitute(std::size_t from, std::size_t to) {
  // Joined to the stretch waiting before it when they meet.
  const std::size_t n = waiting_.size();
  // Substitute(2, 5) and then Substitute(5, 9) leave one step for [2, 9). Only the last waiting
  // step is looked at, so a Dispose between them keeps them apart and the order holds.
  if (n >= 3 && waiting_[n - 3] == kWalkSubstitute &&
      waiting_[n - 1] == static_cast<sal_Int32>(from)) {
    waiting_[n - 1] = static_cast<sal_Int32>(to);
    return;
  }
  Queue(kWalkSubstitute, from, to);
}

void InOfficeWalk::Dispose(std::size_t k) { Queue(kWalkDispose, k, 0); }

void InOfficeWalk::Flush() {
  if (!waiting_.empty()) Run();
}

std::u16string InOfficeWalk::Text(std::size_t k) {
  return Run(kWalkText, static_cast<sal_Int32>(k)).text;
}

// Number 1 marks a directive; with any other number the stop counts as the body's end.
InOfficeWalk::FalseBlockStop InOfficeWalk::Stop(const Answer& answer) const {
  FalseBlockStop stop;
  stop.directive = answer.number == 1;
  stop.text = answer.text;
  stop.next = answer.next;
  if (answer.paragraph.is()) stop.paragraph = UnoTextElement(answer.paragraph);
  return stop;
}

// The flag travels in the second argument because k takes the first; FalseBlockGoOn and
// FalseBlockEnd have no index and send it in the first.
InOfficeWalk::FalseBlockStop InOfficeWalk::FalseBlockFrom(std::size_t k, bool dispose) {
  return Stop(Run(kWalkFalseBlockFrom, static_cast<sal_Int32>(k), dispose ? 1 : 0));
}

InOfficeWalk::FalseBlockStop InOfficeWalk::FalseBlockGoOn(bool dispose) {
  return Stop(Run(kWalkFalseBlockGoOn, dispose ? 1 : 0));
}

bool InOfficeWalk::FalseBlockEnd(bool dispose) {
  return Run(kWalkFalseBlockEnd, dispose ? 1 : 0).number != 0;
}

int InOfficeWalk::BodyTableCount() { return Run(kWalkBodyTableCount).number; }

InOfficeWalk::Answer InOfficeWalk::Run(sal_Int32 step, sal_Int32 a, sal_Int32 b) {
  if (step != 0) {
    waiting_.push_back(step);
    waiting_.push_back(a);
    waiting_.push_back(b);
  }
  // The steps are copied out and the queue emptied before the call, so steps are not sent a second
  // time if it throws.
  css::uno::Sequence<sal_Int32> steps(waiting_.data(), static_cast<sal_Int32>(waiting_.size()));
  waiting_.clear();
  css::uno::Any result_any =
      Call({Named("Action", Action("Run")), Named("Steps", css::uno::Any(steps))});
  css::uno::Sequence<css::uno::Any> result;
  if (!(result_any >>= result) || result.getLength() != 6)
    throw css::uno::RuntimeException("the walk component gave no answer");
  Answer answer;
  sal_Int32 resolved = 0, unresolved = 0, next = 0;
  rtl::OUString text;
  result[0] >>= resolved;
  result[1] >>= unresolved;
  result[2] >>= answer.number;
  result[3] >>= next;
  result[4] >>= text;
  result[5] >>= answer.paragraph;
  // Added, not assigned: answers with 3 and then 2 resolved raise the total by 5.
  run_->ResolvedCount += resolved;
  run_->UnresolvedCount += unresolved;
  answer.next = static_cast<std::size_t>(next);
  answer.text = FromOUString(text);
  return answer;
}

bool InOfficeWalk::WalkHeader(const UnoDocument& document) {
  Flush();
  css::uno::Sequence<sal_Int32> result;
  Call({Named("Action", Action("Header")), Named("Document", css::uno::Any(document.Get()))}) >>=
      result;
  // An answer of another type leaves the sequence empty and ends here too.
  if (result.getLength() != 3)
    throw css::uno::RuntimeException("the walk component gave no answer");
  run_->ResolvedCount += result[1];
  run_->UnresolvedCount += result[2];
  // The counts above are added even when this returns false.
  return result[0] != 2;
}

// An answer that is not a sequence of numbers gives an empty vector, not an exception.
std::vector<int> InOfficeWalk::PlanReplacements(const UnoDocument& document) {
  Flush();
  css::uno::Sequence<sal_Int32> entries;
  Call({Named("Action", Action("PlanReplacements")),
        Named("Document", css::uno::Any(document.Get()))}) >>= entries;
  return std::vector<int>(entries.begin(), entries.end());
}

// Sent at once and without a flush, so steps still waiting would be made after it;
// PlanReplacements, which comes first, has emptied the queue.
void InOfficeWalk::Replace(std::size_t from, std::size_t to) {
  Call({Named("Action", Action("Replace")),
        Named("From", css::uno::Any(static_cast<sal_Int32>(from))),
        Named("To", css::uno::Any(static_cast<sal_Int32>(to)))});
}

// Exceptions from the job are not caught here and reach the walk's caller.
css::uno::Any InOfficeWalk::Call(std::initializer_list<css::beans::NamedValue> arguments) {
  css::uno::Sequence<css::beans::NamedValue> sequence(static_cast<sal_Int32>(arguments.size()));
  sal_Int32 i = 0;
  for (const css::beans::NamedValue& argument : arguments) sequence[i++] = argument;
  return job_->execute(sequence);
}

}  // namespace ormi
