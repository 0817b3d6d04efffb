// Memory for the parsed XML of documents.
//
// pugixml takes its memory in pages of about 32 KiB, and a document of a few
// megabytes grows to thousands of them (a table of a thousand rows copied
// from one is 4 MB of new nodes). Taken from the heap, every 4 KiB of that is
// a page fault of its own the first time it is written, which costs more than
// building the nodes. Here the pages are cut from 2 MiB chunks whose memory
// is made present in one call a chunk.
#pragma once

#include <cstddef>

namespace ormi::word::engine {

// Blocks up to this size are cut from chunks; larger ones come from the heap.
inline constexpr std::size_t kXmlChunkedBlockLimit = 512 * 1024;

// pugixml's allocation pair; thread-safe. A block freed by XmlDeallocate goes
// back with its chunk when every block of the chunk is free: the chunk is kept
// for the next documents, up to eight chunks (those of the jobs a batch runs
// side by side), and unmapped beyond.
void* XmlAllocate(std::size_t size);
void XmlDeallocate(void* block);

// Chunks with blocks in use or being cut (for tests).
std::size_t XmlChunksInUse();

// Makes pugixml use XmlAllocate and XmlDeallocate. Done once by the engine
// itself, before main, in every program that parses documents with it
// (package.cpp), so that no document is ever parsed with another allocator
// first; the sanitizer builds keep the heap, so that leaks and overruns of
// parsed documents stay visible.
void UseChunkedXmlMemory();

}  // namespace ormi::word::engine
