#include "docx/block_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "docx/ordered_pool.h"
#include "docx/word_error.h"

namespace ormi::word::engine {
namespace {

constexpr std::size_t kWindow = 32 * 1024;
// Four threads keep up with one serializing; each more costs memory (its
// deflate state and the blocks in flight) for little time.
constexpr unsigned kMaxThreads = 4;

// A block's content and the content's last kWindow bytes before it.
struct BlockInput {
  std::string dictionary;
  std::string data;
};

struct DeflatedBlock {
  std::string out;
  uLong crc = 0;
  std::size_t size = 0;
};

// One deflate stream with libzip's parameters (level 6, a 32 KiB window, the
// largest memory level, the default strategy), reset for every block.
class BlockCompressor {
 public:
  BlockCompressor() {
    if (deflateInit2(&stream_, 6, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      throw WordError("cannot deflate");
    }
  }
  ~BlockCompressor() { deflateEnd(&stream_); }
  BlockCompressor(const BlockCompressor&) = delete;
  BlockCompressor& operator=(const BlockCompressor&) = delete;

  DeflatedBlock Compress(BlockInput& block) {
    Start();
    if (!block.dictionary.empty() &&
        deflateSetDictionary(&stream_, Bytes(block.dictionary), Size(block.dictionary)) != Z_OK) {
      throw WordError("cannot deflate");
    }
    return GoOn(block.data);
  }

  // A new stream, without a dictionary, for GoOn.
  void Start() {
    if (deflateReset(&stream_) != Z_OK) throw WordError("cannot deflate");
  }
  // The next block of the stream, ended with a sync flush: the same bytes as
  // the block deflated alone with the 32 KiB before it as its dictionary
  // (Compress), without hashing the dictionary again.
  DeflatedBlock GoOn(std::string& data) {
    DeflatedBlock result;
    stream_.next_in = Bytes(data);
    stream_.avail_in = Size(data);
    // Room for incompressible data and the flush marker; grown if ever short.
    // The room is kept from block to block and the output copied out at its
    // size, a few kilobytes for a document's text.
    const std::size_t bound = deflateBound(&stream_, data.size()) + 64;
    if (room_.size() < bound) room_.resize(bound);
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(room_.data() + used);
      stream_.avail_out = static_cast<uInt>(room_.size() - used);
      int status = deflate(&stream_, Z_SYNC_FLUSH);
      used = room_.size() - stream_.avail_out;
      if (status != Z_OK && status != Z_BUF_ERROR) throw WordError("cannot deflate");
      if (stream_.avail_in == 0 && stream_.avail_out != 0) break;
      room_.resize(room_.size() * 2);
    }
    result.out.assign(room_.data(), used);
    result.crc = crc32_z(crc32(0, nullptr, 0), Bytes(data), data.size());
    result.size = data.size();
    return result;
  }

 private:
  static Bytef* Bytes(std::string& s) { return reinterpret_cast<Bytef*>(s.data()); }
  static uInt Size(const std::string& s) { return static_cast<uInt>(s.size()); }
  z_stream stream_{};
  std::string room_;
};

// Streams set up once and lent to each block, whichever thread deflates it: a
// package has many parts of one block, and a stream costs a few hundred
// kilobytes to set up. They are kept here rather than by each thread, since
// a thread's own object with a destructor needs memory to register it, which
// an address-space limit may refuse, and the C library then aborts.
class KeptCompressors {
 public:
  DeflatedBlock Compress(BlockInput& block) {
    std::unique_ptr<BlockCompressor> compressor = Take();
    DeflatedBlock result = compressor->Compress(block);
    Keep(std::move(compressor));
    return result;
  }

  std::unique_ptr<BlockCompressor> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!kept_.empty()) {
        std::unique_ptr<BlockCompressor> compressor = std::move(kept_.back());
        kept_.pop_back();
        return compressor;
      }
    }
    return std::make_unique<BlockCompressor>();
  }
  // A stream that finds no room on the shelf is ended.
  void Keep(std::unique_ptr<BlockCompressor> compressor) {
    std::lock_guard lock(mutex_);
    if (kept_.size() > kMaxThreads) return;
    try {
      kept_.push_back(std::move(compressor));
    } catch (const std::bad_alloc&) {
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<BlockCompressor>> kept_;
};

KeptCompressors g_compressors;

DeflatedBlock CompressBlock(BlockInput& block) { return g_compressors.Compress(block); }

unsigned ThreadCount(unsigned asked) {
  if (asked != 0) return asked;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

}  // namespace

DeflatedContent DeflateWhileProduced(const std::function<void(const ContentSink&)>& produce,
                                     unsigned threads) {
  DeflatedContent result;
  uLong crc = crc32(0, nullptr, 0);
  auto collect = [&](DeflatedBlock& block) {
    result.bytes += block.out;
    crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(block.size));
    result.size += block.size;
  };
  {
    // The first blocks go on in one stream here; the threads start with the
    // block after them.
    std::unique_ptr<BlockCompressor> here = g_compressors.Take();
    here->Start();
    std::size_t blocks_here = 0;
    std::optional<OrderedPool<DeflatedBlock>> pool;
    std::string current, tail;
    auto take_block = [&] {
      auto block = std::make_shared<BlockInput>();
      block->dictionary = std::move(tail);
      tail.assign(current, current.size() - std::min(current.size(), kWindow));
      block->data = std::move(current);
      current = std::string();
      return block;
    };
    auto submit = [&](std::shared_ptr<BlockInput> block) {
      pool->Submit([block] { return CompressBlock(*block); });
    };
    produce([&](const char* data, std::size_t size) {
      while (size > 0) {
        if (current.size() == kDeflateBlockSize) {
          if (blocks_here < kInlineDeflateBlocks) {
            DeflatedBlock block = here->GoOn(current);
            collect(block);
            if (++blocks_here == kInlineDeflateBlocks) {
              tail.assign(current, current.size() - kWindow);
              g_compressors.Keep(std::move(here));
            }
            current.clear();
          } else {
            if (!pool) pool.emplace(ThreadCount(threads), collect);
            submit(take_block());
            current.reserve(kDeflateBlockSize);
          }
        }
        std::size_t take = std::min(size, kDeflateBlockSize - current.size());
        current.append(data, take);
        data += take;
        size -= take;
      }
    });
    // The last block is deflated here, while the threads end the others.
    if (here) {
      DeflatedBlock last = here->GoOn(current);
      g_compressors.Keep(std::move(here));
      collect(last);
    } else {
      DeflatedBlock last = CompressBlock(*take_block());
      if (pool) pool->Finish();
      collect(last);
    }
  }
  // The final block: fixed Huffman codes, nothing but the end-of-block code.
  result.bytes += std::string_view("\x03\x00", 2);
  result.crc = static_cast<std::uint32_t>(crc);
  return result;
}

}  // namespace ormi::word::engine
