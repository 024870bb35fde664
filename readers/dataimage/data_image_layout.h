// Where the fields of a data image lie in each format version. One constant
// layout per version, chosen once at the parse.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::readers::dataimage {

struct DataImageLayout {
  std::uint16_t version;
  std::size_t headerSize;           // the directory starts here
  std::size_t directoryCountOffset;  // u16
  std::size_t entrySize;            // 8 (short entries) or 16 (long entries)
  bool dataAreaIsLong;              // u32 at 188 instead of u16 at 80
  bool longEntriesTakeBlocksOnly;   // events, control modes and loops exist in short entries only
  bool hasLostCounts;               // three u32 at 196, 200, 204
};

inline constexpr DataImageLayout kLayoutV16{16, 208, 206, 8, false, false, false};
inline constexpr DataImageLayout kLayoutV17{17, 208, 206, 16, true, true, false};
inline constexpr DataImageLayout kLayoutV18{18, 220, 218, 16, true, true, true};

// The layout of a format version; nullptr for a version no reader knows.
const DataImageLayout* layoutOf(std::uint16_t version);

// Fixed header offsets shared by every version.
inline constexpr std::size_t kHeaderSize = 208;
inline constexpr std::size_t kChannelRecordSize = 64;

}  // namespace qm::readers::dataimage
