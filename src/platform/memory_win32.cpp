#include <windows.h>

#include <cstdint>

#include "platform/memory.h"

namespace ormi {

// Windows cannot give back part of a reservation: an aligned address is found
// in a larger reservation, which is then released and taken again at that
// address alone. Another thread may take it in between; then it is tried anew.
char* MapAlignedPages(std::size_t size, std::size_t alignment) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    void* area = VirtualAlloc(nullptr, size + alignment, MEM_RESERVE, PAGE_NOACCESS);
    if (area == nullptr) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    VirtualFree(area, 0, MEM_RELEASE);
    void* pages = VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE | MEM_COMMIT,
                               PAGE_READWRITE);
    if (pages != nullptr) return static_cast<char*>(pages);
  }
  return nullptr;
}

void UnmapPages(char* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace ormi
