// Directive paragraphs ("&&..."): comments, the conditional blocks and file
// insertion. The back-end hands each directive paragraph to DispatchDirective
// with a host that performs what only a back-end can do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job/job.h"
#include "template/block_state.h"

namespace ormi {

// The walk visits what a file brings in, so a file that inserts itself,
// directly or through others, would grow the document without end. Past
// these bounds in one walk an insertion fails like an unreadable file, in
// both back-ends.
inline constexpr int kMaxInsertionsPerWalk = 500;
inline constexpr std::uint64_t kMaxInsertedBytesPerWalk = 64u << 20;

// What a back-end does for the directive paragraph being visited.
class DirectiveHost {
 public:
  virtual ~DirectiveHost() = default;
  // Removes the paragraph being visited (Word deletes it at once; Writer marks
  // it for removal when the handler returns).
  virtual void RemoveParagraph() = 0;
  // Puts the content of the file at `path` in place of the paragraph; false
  // when the file cannot be read or inserted. The back-end decides whether the
  // paragraph is already gone on failure.
  virtual bool InsertFile(const std::u16string& path) = 0;
};

enum class DirectiveKind { kNone, kIf, kElse, kEndIf, kInsert };

// The kind named by the first four characters of a directive paragraph.
DirectiveKind ClassifyDirective(std::u16string_view text);

// Handles one directive paragraph. `text` is the paragraph's text without its
// final paragraph mark. Clears CurrentMessage first and reports what the
// directive leaves in it.
void DispatchDirective(Job& job, BlockState& blocks, DirectiveHost& host, std::u16string_view text);

// The block transitions of &&IF, &&ELSE and &&ENDIF.
void ElaboraIf(Job& job, BlockState& blocks, DirectiveHost& host, DirectiveKind kind,
               std::u16string_view text);
// The shared front of &&INSERT: the name at the tenth character, its lookup and
// the messages; the insertion itself goes to the host.
void ElaboraInsert(Job& job, DirectiveHost& host, std::u16string_view text);

}  // namespace ormi
