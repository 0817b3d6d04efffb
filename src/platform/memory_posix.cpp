#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace ormi {

// Twice the size mapped, the excess on both sides unmapped.
char* MapAlignedPages(std::size_t size, std::size_t alignment) {
  void* area =
      mmap(nullptr, size + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
  if (aligned > start) munmap(area, aligned - start);
  const std::uintptr_t end = start + size + alignment;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  char* pages = reinterpret_cast<char*>(aligned);
  // Only a hint: without transparent huge pages this is ordinary memory.
  madvise(pages, size, MADV_HUGEPAGE);
  return pages;
}

void UnmapPages(char* pages, std::size_t size) { munmap(pages, size); }

}  // namespace ormi
