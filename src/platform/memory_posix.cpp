#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace ormi {
namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14
#endif

}  // namespace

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
  // The pages are made present in one call rather than one fault each (a
  // kernel without MADV_POPULATE_WRITE refuses it, and they fault as they are
  // written). They are not offered as huge pages: where a huge page is memory
  // never touched before (a virtual machine's host backs it on first use),
  // its first write costs a hundred times that of a reused one, and whole
  // runs were five to ten times slower in the kernel from one run to the next.
  madvise(pages, size, kPopulateWrite);
  return pages;
}

void UnmapPages(char* pages, std::size_t size) { munmap(pages, size); }

}  // namespace ormi
