#include "template/directive.h"

#include "job/messages.h"
#include "platform/text.h"
#include "template/condition.h"
#include "template/lookup.h"

namespace ormi {
namespace {

// "&&INSERT" and one separator come before the reference to the file.
constexpr std::size_t kInsertNameStart = 9;

bool IsComment(std::u16string_view text) {
  std::u16string head;
  for (char16_t c : text) {
    if (c == u'\r') continue;
    head.push_back(c);
    if (head.size() == 3) break;
  }
  return Trim(head) == u"&&";
}

// A block opened past the stack's last slot: it counts as false and is never
// written to the stack.
bool IsExcessLevel(const BlockState& b) {
  return b.IfLevel > b.IfMax || b.IfLevel >= BlockState::kStackSlots;
}

}  // namespace

DirectiveKind ClassifyDirective(std::u16string_view text) {
  const std::u16string_view head = text.substr(0, 4);
  if (head == u"&&IF") return DirectiveKind::kIf;
  if (head == u"&&EL") return DirectiveKind::kElse;
  if (head == u"&&EN") return DirectiveKind::kEndIf;
  if (head == u"&&IN") return DirectiveKind::kInsert;
  return DirectiveKind::kNone;
}

void DispatchDirective(Job& job, BlockState& blocks, DirectiveHost& host,
                       std::u16string_view text) {
  // Comments go whatever the block state, and leave the last message alone.
  if (IsComment(text)) {
    host.RemoveParagraph();
    return;
  }
  const DirectiveKind kind = ClassifyDirective(text);
  job.run.CurrentMessage.clear();
  if (kind == DirectiveKind::kInsert) {
    if (blocks.InFalseBlock()) {
      host.RemoveParagraph();
    } else {
      ElaboraInsert(job, host, text);
    }
  } else {
    ElaboraIf(job, blocks, host, kind, text);
  }
  if (job.Failed()) job.reporter.ReportMessage(job.run.CurrentMessage);
}

void ElaboraIf(Job& job, BlockState& b, DirectiveHost& host, DirectiveKind kind,
               std::u16string_view text) {
  auto& stack = b.IfStateStack;
  switch (kind) {
    case DirectiveKind::kIf: {
      ++b.IfLevel;
      if (IsExcessLevel(b)) {
        // The paragraph stays as the visible mark of the failure; the block
        // still counts, as false, until its own &&ENDIF closes it.
        job.run.CurrentMessage = messages::kTooManyIf;
        return;
      }
      char16_t state = EvaluateCondition(job.variables, text);
      if (state == u'V' && b.IfLevel > 1 && stack[b.IfLevel - 1] != u'V') state = u'F';
      stack[b.IfLevel] = state;
      host.RemoveParagraph();
      return;
    }
    case DirectiveKind::kElse:
      if (b.IfLevel <= 0) {
        job.run.CurrentMessage = messages::kTooManyElse;
        return;
      }
      host.RemoveParagraph();
      if (IsExcessLevel(b)) return;  // an excess block stays false
      if (b.IfLevel == 1 || stack[b.IfLevel - 1] == u'V') {
        stack[b.IfLevel] = stack[b.IfLevel] == u'V' ? u'F' : u'V';
      } else {
        stack[b.IfLevel] = u'F';
      }
      return;
    case DirectiveKind::kEndIf:
      if (b.IfLevel <= 0) {
        job.run.CurrentMessage = messages::kTooManyEndIf;
        return;
      }
      --b.IfLevel;
      host.RemoveParagraph();
      return;
    case DirectiveKind::kInsert:
    case DirectiveKind::kNone:
      return;
  }
}

void ElaboraInsert(Job& job, DirectiveHost& host, std::u16string_view text) {
  const std::u16string_view t =
      text.size() > kInsertNameStart ? text.substr(kInsertNameStart) : std::u16string_view();
  if (t.empty() || t[0] != u'&') {
    job.run.CurrentMessage = messages::kInsertNoAmpersand;
    return;
  }
  const std::size_t close = t.find(u'&', 1);
  if (close == std::u16string_view::npos) {
    job.run.CurrentMessage = messages::kInsertNoAmpersand;
    return;
  }
  const std::u16string name(t.substr(1, close - 1));
  const Lookup found = FindVariable(job.variables, name);
  if (found.entry == 0) {
    job.run.CurrentMessage = messages::InsertUndefined(name);
    return;
  }
  if (!host.InsertFile(job.variables[found.entry].Value)) {
    job.run.CurrentMessage = messages::kInsertFailed;
  }
}

}  // namespace ormi
