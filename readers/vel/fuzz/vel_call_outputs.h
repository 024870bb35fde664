// The outputs of one reader call, each exactly the size the interface
// publishes with poisoned bytes behind it, so the address sanitizer reports
// a write one byte past any of them; each filled with a marker first, so a
// call that must write nothing shows whether it did. The outputs of a call
// share a few heap blocks: a block per output would cost more than the call.
#pragma once

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "testsupport/fuzz_check.h"

namespace qm::readers::vel::fuzz {

inline constexpr std::uint8_t kMarker = 0xA5;

// Whether the `count` values at `p` still hold the marker.
template <typename T>
bool untouched(const T* p, std::size_t count = 1) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
  return std::all_of(bytes, bytes + count * sizeof(T), [](std::uint8_t b) { return b == kMarker; });
}

class CallOutputs {
 public:
  CallOutputs() = default;
  ~CallOutputs() {
    for (std::size_t c = 0; c < chunkCount_; ++c) ASAN_UNPOISON_MEMORY_REGION(chunks_[c].bytes.get(), chunks_[c].size);
  }
  CallOutputs(const CallOutputs&) = delete;
  CallOutputs& operator=(const CallOutputs&) = delete;

  // `count` values of T.
  template <typename T>
  T* value(std::size_t count = 1) {
    return reinterpret_cast<T*>(place(count * sizeof(T), false));
  }
  // A text output of the published size, its NUL included.
  char* text(std::size_t size) { return reinterpret_cast<char*>(place(size, true)); }

  // No byte of any output written.
  bool untouched() const {
    return std::all_of(outputs_.begin(), outputs_.begin() + outputCount_,
                       [](const Output& o) { return fuzz::untouched(o.bytes, o.size); });
  }
  // Every text output is what the interface promises: cut within its size,
  // NUL from its end to the size.
  bool textsPadded() const {
    return std::all_of(outputs_.begin(), outputs_.begin() + outputCount_, [](const Output& o) {
      if (!o.text) return true;
      const std::uint8_t* begin = o.bytes;
      const std::uint8_t* end = begin + o.size;
      const std::uint8_t* nul = std::find(begin, end, std::uint8_t{0});
      return nul != end && std::all_of(nul, end, [](std::uint8_t c) { return c == 0; });
    });
  }

 private:
  static constexpr std::size_t kChunkBytes = 512;  // holds the outputs of most calls
  static constexpr std::size_t kSpacing = 16;      // alignment of every output, and the least poisoned gap after it
  static constexpr std::size_t kMostChunks = 16;
  static constexpr std::size_t kMostOutputs = 128;

  struct Chunk {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
  };
  struct Output {
    std::uint8_t* bytes;
    std::size_t size;
    bool text;
  };

  std::uint8_t* place(std::size_t size, bool text) {
    const std::size_t span = (size + kSpacing - 1) / kSpacing * kSpacing + kSpacing;
    if (chunkCount_ == 0 || used_ + span > chunks_[chunkCount_ - 1].size) {
      QM_FUZZ_CHECK(chunkCount_ < kMostChunks);  // else the harness asks too much of one call
      const std::size_t chunk = std::max(kChunkBytes, span);
      chunks_[chunkCount_++] = {std::unique_ptr<std::uint8_t[]>(new std::uint8_t[chunk]), chunk};
      ASAN_POISON_MEMORY_REGION(chunks_[chunkCount_ - 1].bytes.get(), chunk);
      used_ = 0;
    }
    QM_FUZZ_CHECK(outputCount_ < kMostOutputs);
    std::uint8_t* p = chunks_[chunkCount_ - 1].bytes.get() + used_;
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    std::memset(p, kMarker, size);
    outputs_[outputCount_++] = {p, size, text};
    used_ += span;
    return p;
  }

  // Fixed arrays: growing ones would cost more allocations than the outputs.
  std::array<Chunk, kMostChunks> chunks_;
  std::size_t chunkCount_ = 0;
  std::size_t used_ = 0;
  std::array<Output, kMostOutputs> outputs_;
  std::size_t outputCount_ = 0;
};

}  // namespace qm::readers::vel::fuzz
