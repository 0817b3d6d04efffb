// A value worked out from an open document and kept until the document
// changes: the value, the generation of the change counter it was worked out
// at, and the node it was worked out for (a table's rows, a paragraph's text).
// It holds while neither the generation nor the node changes. The owner keeps
// the counters; a Cached keeps only what it was given.
#pragma once

#include <pugixml.hpp>

namespace ormi::word::engine {

template <class T>
class Cached {
 public:
  // The value for `key` at `generation`; when the one kept is for another,
  // `fill` works it out again into the value kept (whose memory it may reuse).
  // A fill that throws leaves nothing valid.
  template <class Fill>
  T& Get(long generation, pugi::xml_node key, Fill&& fill) {
    if (!HoldsFor(generation, key)) {
      generation_ = -1;
      fill(value_);
      generation_ = generation;
      key_ = key;
    }
    return value_;
  }
  template <class Fill>
  T& Get(long generation, Fill&& fill) {
    return Get(generation, pugi::xml_node(), fill);
  }

  bool HoldsFor(long generation, pugi::xml_node key = {}) const {
    return generation_ == generation && key_ == key;
  }
  // The value kept, brought up to date by its owner, holds at `generation`.
  void Validate(long generation, pugi::xml_node key = {}) {
    generation_ = generation;
    key_ = key;
  }

 private:
  T value_{};
  long generation_ = -1;
  pugi::xml_node key_;
};

}  // namespace ormi::word::engine
