// The state of the conditional blocks (&&IF / &&ELSE / &&ENDIF) during a walk.
#pragma once

#include <array>

namespace ormi {

struct BlockState {
  static constexpr int kStackSlots = 11;
  // Slot k: 'V' while the block at nesting level k keeps its current branch,
  // 'F' while it is dropped. Slot 0 stands for the text outside any block.
  std::array<char16_t, kStackSlots> IfStateStack{};
  // Open blocks. May pass IfMax after "Troppe IF": the excess blocks count as
  // false and are closed by their own &&ENDIF.
  int IfLevel = 0;
  int IfMax = 10;

  void Reset() {
    IfLevel = 0;
    IfMax = 10;
  }
  // True when content at the current position lies in a dropped branch.
  bool InFalseBlock() const {
    if (IfLevel <= 0) return false;
    if (IfLevel > IfMax || IfLevel >= kStackSlots) return true;
    return IfStateStack[IfLevel] != u'V';
  }
};

}  // namespace ormi
