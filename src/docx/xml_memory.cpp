#include "docx/xml_memory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pugixml.hpp>

#include "platform/memory.h"

namespace ormi::word::engine {
namespace {

constexpr std::size_t kChunkSize = std::size_t{2} << 20;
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
// Chunks whose blocks are all free, kept for the next documents (up to
// kKeptChunks) rather than unmapped and mapped again.
constexpr std::size_t kKeptChunks = 8;
char* kept[kKeptChunks];
std::size_t kept_count = 0;

ChunkHeader* ChunkOf(void* block) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) &
                                        ~(kChunkSize - 1));
}

// A chunk aligned to its size, so that a block's chunk is its address rounded
// down.
char* MapChunk() {
  char* chunk = kept_count > 0 ? kept[--kept_count] : MapAlignedPages(kChunkSize, kChunkSize);
  if (chunk != nullptr) ++chunks;
  return chunk;
}

// A chunk whose blocks are all free: kept, or unmapped when enough are.
void Release(char* chunk) {
  --chunks;
  if (kept_count < kKeptChunks) {
    kept[kept_count++] = chunk;
    return;
  }
  UnmapPages(chunk, kChunkSize);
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
    if (current != nullptr && ChunkOf(current)->live == 0) Release(current);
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
    Release(reinterpret_cast<char*>(chunk));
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
