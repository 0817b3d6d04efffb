#include "word/engine/block_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "word/word_model.h"

namespace ormi::word::engine {
namespace {

constexpr std::size_t kWindow = 32 * 1024;
// Four threads keep up with one serializing; each more costs memory (its
// deflate state and the blocks in flight) for little time.
constexpr unsigned kMaxThreads = 4;

struct Block {
  std::string dictionary;  // the content's last kWindow bytes before this block
  std::string data;
  std::string out;
  uLong crc = 0;
  bool done = false;
  std::exception_ptr error;
};

// One deflate stream per thread with libzip's parameters (level 6, a 32 KiB
// window, the largest memory level, the default strategy), reset for every
// block.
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

  void Compress(Block& block) {
    if (deflateReset(&stream_) != Z_OK) throw WordError("cannot deflate");
    if (!block.dictionary.empty() &&
        deflateSetDictionary(&stream_, Bytes(block.dictionary), Size(block.dictionary)) != Z_OK) {
      throw WordError("cannot deflate");
    }
    stream_.next_in = Bytes(block.data);
    stream_.avail_in = Size(block.data);
    // Room for incompressible data and the flush marker; grown if ever short.
    block.out.resize(deflateBound(&stream_, block.data.size()) + 64);
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(block.out.data() + used);
      stream_.avail_out = static_cast<uInt>(block.out.size() - used);
      int status = deflate(&stream_, Z_SYNC_FLUSH);
      used = block.out.size() - stream_.avail_out;
      if (status != Z_OK && status != Z_BUF_ERROR) throw WordError("cannot deflate");
      if (stream_.avail_in == 0 && stream_.avail_out != 0) break;
      block.out.resize(block.out.size() * 2);
    }
    block.out.resize(used);
    block.crc = crc32_z(crc32(0, nullptr, 0), Bytes(block.data), block.data.size());
  }

 private:
  static Bytef* Bytes(std::string& s) { return reinterpret_cast<Bytef*>(s.data()); }
  static uInt Size(const std::string& s) { return static_cast<uInt>(s.size()); }
  z_stream stream_{};
};

// Blocks in content order: threads take the oldest block nobody has taken;
// the producing thread hands finished blocks from the front, in order, to
// `collect`, and waits when too many are in flight.
class BlockPipeline {
 public:
  BlockPipeline(unsigned threads, std::function<void(Block&)> collect)
      : collect_(std::move(collect)), max_in_flight_(threads + 1) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BlockPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  void Submit(std::unique_ptr<Block> block) {
    std::unique_lock lock(mutex_);
    blocks_.push_back(std::move(block));
    work_.notify_one();
    CollectWhile(lock, [&] { return blocks_.size() >= max_in_flight_; });
  }
  // Waits for every block submitted and collects it.
  void Finish() {
    std::unique_lock lock(mutex_);
    CollectWhile(lock, [&] { return !blocks_.empty(); });
  }

 private:
  template <typename Condition>
  void CollectWhile(std::unique_lock<std::mutex>& lock, Condition condition) {
    while (condition()) {
      done_.wait(lock, [&] { return blocks_.front()->done; });
      std::unique_ptr<Block> block = std::move(blocks_.front());
      blocks_.pop_front();
      --next_;
      if (block->error) std::rethrow_exception(block->error);
      lock.unlock();
      collect_(*block);
      block.reset();
      lock.lock();
    }
  }

  void Work() {
    std::exception_ptr setup_error;
    std::unique_ptr<BlockCompressor> compressor;
    try {
      compressor = std::make_unique<BlockCompressor>();
    } catch (...) {
      setup_error = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || next_ < blocks_.size(); });
      if (stopping_) return;
      Block& block = *blocks_[next_++];
      lock.unlock();
      std::exception_ptr error = setup_error;
      if (!error) {
        try {
          compressor->Compress(block);
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      block.error = error;
      block.done = true;
      done_.notify_one();
    }
  }

  std::function<void(Block&)> collect_;
  const std::size_t max_in_flight_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::unique_ptr<Block>> blocks_;  // submitted and not yet collected
  std::size_t next_ = 0;                        // the first of blocks_ no thread has taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

unsigned ThreadCount(unsigned asked) {
  if (asked != 0) return asked;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

}  // namespace

DeflatedContent DeflateWhileProduced(const std::function<void(const ContentSink&)>& produce,
                                     unsigned threads) {
  DeflatedContent result;
  uLong crc = crc32(0, nullptr, 0);
  auto collect = [&](Block& block) {
    result.bytes += block.out;
    crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(block.data.size()));
    result.size += block.data.size();
  };
  {
    // Started with the second block: content of one block is deflated here.
    std::optional<BlockPipeline> pipeline;
    std::string current, tail;
    auto take_block = [&] {
      auto block = std::make_unique<Block>();
      block->dictionary = std::move(tail);
      tail.assign(current, current.size() - std::min(current.size(), kWindow));
      block->data = std::move(current);
      current = std::string();
      return block;
    };
    produce([&](const char* data, std::size_t size) {
      while (size > 0) {
        if (current.size() == kDeflateBlockSize) {
          if (!pipeline) pipeline.emplace(ThreadCount(threads), collect);
          pipeline->Submit(take_block());
          current.reserve(kDeflateBlockSize);
        }
        std::size_t take = std::min(size, kDeflateBlockSize - current.size());
        current.append(data, take);
        data += take;
        size -= take;
      }
    });
    if (pipeline) {
      pipeline->Submit(take_block());
      pipeline->Finish();
    } else {
      std::unique_ptr<Block> block = take_block();
      BlockCompressor().Compress(*block);
      collect(*block);
    }
  }
  // The final block: fixed Huffman codes, nothing but the end-of-block code.
  result.bytes += std::string_view("\x03\x00", 2);
  result.crc = static_cast<std::uint32_t>(crc);
  return result;
}

}  // namespace ormi::word::engine
