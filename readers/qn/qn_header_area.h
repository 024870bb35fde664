// The header area of a QN file: the fixed header, the comment and the
// setting tables. Walking it checks that every table lies inside the area
// and converts a big-endian area to host order (or back, for the writer);
// decoding copies the host-order records out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "readers/qn/qn_records.h"

namespace qm::readers::qn {

enum class Conversion {
  None,       // a little-endian area: only checked
  BigToHost,  // each field is reversed before it is read
  HostToBig,  // each field is read before it is reversed
};

struct TableSpan {
  std::size_t records = 0;  // offset of the first record in the area
  std::uint32_t count = 0;
  std::uint32_t recordSize = 0;
};

struct HeaderLayout {
  std::uint32_t commentLength = 0;
  TableSpan channels;
  std::uint32_t alarmSettingsPerChannel = 0;
  TableSpan constants;
  TableSpan maths;
  TableSpan timers;
  TableSpan groups;
  std::uint32_t channelsPerGroup = 0;
  std::uint32_t channelEntrySize = 0;
  TableSpan marks;
  std::size_t referenceIdentifier = 0;
  TableSpan referenceFiles;
  std::uint32_t unitCount = 0;
};

// Checks the area's structure, converting it in place as asked; nullopt when
// a table does not lie inside the area or a record size is not the format's.
std::optional<HeaderLayout> walkHeaderArea(std::span<std::uint8_t> area, Conversion conversion);

// The decoded header area, all in host order.
struct QnHeaderArea {
  QnFixedHeader fixed{};
  std::string comment;  // commentLength bytes as stored
  std::vector<QNFileChannelR0102> channels;
  std::uint32_t alarmSettingsPerChannel = 0;
  std::vector<QNFileConstantR0100> constants;
  std::vector<QNFileMathR0100> maths;
  std::vector<QNFileTimerR0100> timers;
  std::vector<QnGroup> groups;
  std::uint32_t channelsPerGroup = 0;
  std::vector<QNFileMarkR0100> marks;  // kind non-zero only
  std::uint8_t referenceIdentifier[16]{};
  std::vector<std::int64_t> referenceFiles;
  std::uint32_t unitCount = 0;
};

// Copies the records out of a host-order area that walkHeaderArea accepted.
QnHeaderArea decodeHeaderArea(std::span<const std::uint8_t> area, const HeaderLayout& layout);

}  // namespace qm::readers::qn
