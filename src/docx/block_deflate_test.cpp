#include "docx/block_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

namespace ormi::word::engine {
namespace {

// The stream as it is defined: every block deflated alone at level 6, with
// the 32 KiB before it as its dictionary, ended with a sync flush; then the
// final empty block.
std::string BlocksDeflatedAlone(const std::string& content) {
  std::string out;
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kDeflateBlockSize, content.size() - at);
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY),
              Z_OK);
    const std::size_t window = std::min<std::size_t>(at, 32 * 1024);
    if (window > 0) {
      deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(content.data() + at - window),
                           static_cast<uInt>(window));
    }
    std::string room(deflateBound(&stream, size) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + at));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(room.data());
    stream.avail_out = static_cast<uInt>(room.size());
    EXPECT_EQ(deflate(&stream, Z_SYNC_FLUSH), Z_OK);
    out.append(room.data(), room.size() - stream.avail_out);
    deflateEnd(&stream);
    at += size;
  } while (at < content.size());
  return out + std::string("\x03\x00", 2);
}

// Text like a document's, with matches across every block's start.
std::string Text(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "<w:p><w:r><w:t>riga " + std::to_string(i * 7919 % 100003) + "</w:t></w:r></w:p>";
  }
  text.resize(size);
  return text;
}

// The blocks deflated on the calling thread, in one stream, and those the
// threads deflate after them give the bytes of every block deflated alone,
// on either side of the point where the threads take over, whatever the
// pieces the content arrives in.
TEST(BlockDeflate, TheStreamIsTheBlocksDeflatedAlone) {
  const std::size_t here = kInlineDeflateBlocks * kDeflateBlockSize;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, kDeflateBlockSize, kDeflateBlockSize + 1, here - 1, here,
        here + 1, here + kDeflateBlockSize + 7777, here + 3 * kDeflateBlockSize}) {
    const std::string content = Text(size);
    const std::string expected = BlocksDeflatedAlone(content);
    for (std::size_t piece : {std::size_t{4093}, std::size_t{1} << 20}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes in pieces of " << piece);
      const DeflatedContent deflated = DeflateWhileProduced(
          [&](const ContentSink& sink) {
            for (std::size_t at = 0; at < content.size(); at += piece) {
              sink(content.data() + at, std::min(piece, content.size() - at));
            }
          },
          2);
      EXPECT_TRUE(deflated.bytes == expected);
      EXPECT_EQ(deflated.size, content.size());
      EXPECT_EQ(deflated.crc,
                crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()),
                        content.size()));
    }
  }
}

}  // namespace
}  // namespace ormi::word::engine
