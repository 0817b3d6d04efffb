// Memory taken from the system in whole pages, for allocators of their own.
#pragma once

#include <cstddef>

namespace ormi {

// `size` bytes of zeroed, readable and writable memory whose address is a
// multiple of `alignment` (a power of two, a multiple of the page size); null
// when the system has none. It is for writing soon, from its start: where the
// system can, its pages are made present at once, not one fault at a time.
char* MapAlignedPages(std::size_t size, std::size_t alignment);
// Gives back memory of MapAlignedPages, of the same size.
void UnmapPages(char* pages, std::size_t size);

}  // namespace ormi
