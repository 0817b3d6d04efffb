#include "docx/xml_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace ormi::word::engine {
namespace {

bool Aligned(void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// Pages of the size pugixml asks for fill several chunks; every block keeps
// what was written into it, and the chunks go once their blocks are freed, in
// any order (kept for the next document, a few of them, or unmapped).
TEST(XmlMemory, ChunksGoWhenTheirBlocksAreFree) {
  const std::size_t before = XmlChunksInUse();
  std::vector<char*> blocks;
  for (int i = 0; i < 200; ++i) {  // about 6.4 MB: four chunks or more
    auto* p = static_cast<char*>(XmlAllocate(32768 + 40));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Aligned(p));
    std::memset(p, i & 0xFF, 32768 + 40);
    blocks.push_back(p);
  }
  EXPECT_GE(XmlChunksInUse(), before + 3);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t at : {std::size_t{0}, std::size_t{32768 + 39}}) {
      ASSERT_EQ(static_cast<unsigned char>(blocks[i][at]), i & 0xFF) << "block " << i;
    }
  }
  // Every other block first, then the rest from the end.
  for (std::size_t i = 0; i < blocks.size(); i += 2) XmlDeallocate(blocks[i]);
  for (std::size_t i = blocks.size() - 1; i < blocks.size(); i -= 2) XmlDeallocate(blocks[i]);
  EXPECT_LE(XmlChunksInUse(), before + 1);  // the chunk being cut may stay
}

// Large blocks come from the heap, small ones of odd sizes from chunks; both
// are aligned, freed alike, and a null pointer is ignored.
TEST(XmlMemory, LargeAndOddSizedBlocks) {
  const std::size_t before = XmlChunksInUse();
  std::vector<std::pair<char*, std::size_t>> blocks;
  for (std::size_t size :
       {std::size_t{1}, std::size_t{17}, std::size_t{4095}, kXmlChunkedBlockLimit,
        kXmlChunkedBlockLimit + 1, std::size_t{5} << 20}) {
    auto* p = static_cast<char*>(XmlAllocate(size));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Aligned(p)) << size;
    std::memset(p, 0x5A, size);
    blocks.emplace_back(p, size);
  }
  for (auto& [p, size] : blocks) {
    EXPECT_EQ(static_cast<unsigned char>(p[size - 1]), 0x5A) << size;
    XmlDeallocate(p);
  }
  XmlDeallocate(nullptr);
  EXPECT_LE(XmlChunksInUse(), before + 1);
}

// A chunk whose blocks are all freed is cut again from its start rather than
// a new one mapped.
TEST(XmlMemory, FreedCurrentChunkIsReused) {
  void* first = XmlAllocate(1000);
  XmlDeallocate(first);
  const std::size_t chunks = XmlChunksInUse();
  for (int i = 0; i < 100; ++i) XmlDeallocate(XmlAllocate(100000));
  EXPECT_EQ(XmlChunksInUse(), chunks);
}

// The chunks of one document, freed, are those of the next one (ormi --batch
// parses a document a job): their memory is not mapped and made present
// again.
TEST(XmlMemory, FreedChunksServeTheNextDocument) {
  constexpr std::size_t kPage = 32768 + 40;
  const auto fill = [&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 150; ++i) blocks.push_back(XmlAllocate(kPage));  // three chunks or more
    return blocks;
  };
  const auto chunk_of = [](void* block) {
    return reinterpret_cast<std::uintptr_t>(block) & ~((std::uintptr_t{2} << 20) - 1);
  };
  std::set<std::uintptr_t> first;
  for (void* block : fill()) {
    first.insert(chunk_of(block));
    XmlDeallocate(block);
  }
  for (void* block : fill()) {
    EXPECT_EQ(first.count(chunk_of(block)), 1u);
    XmlDeallocate(block);
  }
}

}  // namespace
}  // namespace ormi::word::engine
