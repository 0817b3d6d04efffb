#include "docx/xml_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pugixml.hpp>

namespace ormi::word::engine {
namespace {

constexpr std::size_t kChunkSize = std::size_t{2} << 20;  // one huge page
constexpr std::size_t kAlign = 16;

// Every block starts with this header, so that freeing tells a chunk's block
// from a heap one; it keeps the block aligned as malloc would.
struct alignas(kAlign) BlockHeader {
  std::uint64_t from_heap;
};

// A chunk starts with its count of live blocks. Chunks are aligned to their
// size, so a block's chunk is its address rounded down.
struct alignas(kAlign) ChunkHeader {
  std::size_t live;
};

std::mutex mutex;
char* current = nullptr;  // chunk being cut
std::size_t used = 0;     // bytes of it given out, headers included
std::size_t chunks = 0;

ChunkHeader* ChunkOf(void* block) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) &
                                        ~(kChunkSize - 1));
}

// A chunk aligned to its size: twice its size mapped, the excess unmapped.
char* MapChunk() {
  void* area =
      mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + kChunkSize - 1) & ~(kChunkSize - 1);
  if (aligned > start) munmap(area, aligned - start);
  const std::uintptr_t end = start + 2 * kChunkSize;
  if (end > aligned + kChunkSize) {
    munmap(reinterpret_cast<void*>(aligned + kChunkSize), end - aligned - kChunkSize);
  }
  char* chunk = reinterpret_cast<char*>(aligned);
  // Only a hint: without transparent huge pages the chunk is ordinary memory.
  madvise(chunk, kChunkSize, MADV_HUGEPAGE);
  ++chunks;
  return chunk;
}

void* FromHeap(std::size_t size) {
  void* raw = std::malloc(sizeof(BlockHeader) + size);
  if (raw == nullptr) return nullptr;
  static_cast<BlockHeader*>(raw)->from_heap = 1;
  return static_cast<BlockHeader*>(raw) + 1;
}

}  // namespace

void* XmlAllocate(std::size_t size) {
  if (size > kXmlChunkedBlockLimit) return FromHeap(size);
  const std::size_t need = sizeof(BlockHeader) + ((size + kAlign - 1) & ~(kAlign - 1));
  std::lock_guard<std::mutex> lock(mutex);
  if (current == nullptr || used + need > kChunkSize) {
    // The rest of a full chunk stays unused; the chunk goes when its blocks do.
    if (current != nullptr && ChunkOf(current)->live == 0) {
      munmap(current, kChunkSize);
      --chunks;
    }
    current = MapChunk();
    if (current == nullptr) return nullptr;
    reinterpret_cast<ChunkHeader*>(current)->live = 0;
    used = sizeof(ChunkHeader);
  }
  auto* header = reinterpret_cast<BlockHeader*>(current + used);
  header->from_heap = 0;
  used += need;
  ++reinterpret_cast<ChunkHeader*>(current)->live;
  return header + 1;
}

void XmlDeallocate(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (header->from_heap != 0) {
    std::free(header);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex);
  ChunkHeader* chunk = ChunkOf(header);
  if (--chunk->live > 0) return;
  if (reinterpret_cast<char*>(chunk) == current) {
    used = sizeof(ChunkHeader);  // cut again from its start
  } else {
    munmap(chunk, kChunkSize);
    --chunks;
  }
}

std::size_t XmlChunksInUse() {
  std::lock_guard<std::mutex> lock(mutex);
  return chunks;
}

void UseChunkedXmlMemory() {
#if !defined(__SANITIZE_ADDRESS__)
  pugi::set_memory_management_functions(XmlAllocate, XmlDeallocate);
#endif
}

}  // namespace ormi::word::engine
