// Channel numbers to channel-table indices. A number outside the map
// (negative ones too) is never mapped; its channel stays in the table.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::readers::vel {

class ChannelMap {
 public:
  static constexpr std::int32_t kUnmapped = -1;

  explicit ChannelMap(std::int32_t size = 0) : indices_(static_cast<std::size_t>(size), kUnmapped) {}

  // A later channel with the same number takes its place.
  void set(std::int32_t number, std::int32_t index) {
    if (inside(number)) indices_[static_cast<std::size_t>(number)] = index;
  }
  // The table index of the channel with this number, or kUnmapped.
  std::int32_t index(std::int32_t number) const {
    return inside(number) ? indices_[static_cast<std::size_t>(number)] : kUnmapped;
  }

 private:
  bool inside(std::int32_t number) const {
    return number >= 0 && static_cast<std::size_t>(number) < indices_.size();
  }

  std::vector<std::int32_t> indices_;
};

}  // namespace qm::readers::vel
