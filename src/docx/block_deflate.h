// Deflating a large part on several cores at once. The content is cut into
// blocks of kDeflateBlockSize bytes at fixed offsets; each block is deflated
// on its own, with the 32 KiB before it as its dictionary, and ends on a byte
// boundary (a sync flush), so the blocks' outputs laid end to end, with a final
// empty block after them, are one raw deflate stream. The cut points never
// depend on the number of threads or on the pieces the content arrives in,
// so the same content always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ormi::word::engine {

inline constexpr std::size_t kDeflateBlockSize = 128 * 1024;
// The content's first blocks, up to 2 MiB, are deflated on the calling thread
// as they are completed, in one stream that goes on across their sync flushes
// (the same bytes as each block deflated alone with its dictionary); threads
// start only for a part larger than that. Below it their start, their streams'
// set-up and their memory cost more processor time than the 32 KiB dictionary
// each block saves here, and on a busy machine more wall time than they win.
inline constexpr std::size_t kInlineDeflateBlocks = 16;

// Raw deflate output with what the zip entry records about its content.
struct DeflatedContent {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

// What `produce` writes to its sink, deflated at level 6. `produce` runs on
// the calling thread, which deflates the first kInlineDeflateBlocks blocks
// itself; the blocks completed after them are deflated by up to `threads`
// others (0: one per core, at most four), started only once the content
// passes those; only a few blocks are held at a time. An exception from
// `produce` is thrown here.
using ContentSink = std::function<void(const char* data, std::size_t size)>;
DeflatedContent DeflateWhileProduced(const std::function<void(const ContentSink&)>& produce,
                                     unsigned threads = 0);

}  // namespace ormi::word::engine
