// CSorrelFixedFileParser: reads every section of a fixed-layout Sorrel file
// (.vad, .vae) at open, in file order, and keeps the source open for the
// data records, which are read on demand.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/sorrel/sorrel_alarm_events.h"
#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {

struct ChannelCounts {
  std::int32_t measured = 0;  // numbers 1 to 48
  std::int32_t math = 0;      // 101 to 160
  std::int32_t external = 0;  // 201 to 440
};

class CSorrelFixedFileParser {
 public:
  // Reads the whole structure; a status of DllSorrelFileAccess.h.
  std::int32_t open(std::unique_ptr<ByteSource> source);

  const Section& common() const { return common_; }
  const FileOrder& order() const { return order_; }
  const Table& channels() const { return channels_; }
  const Table& groups() const { return groups_; }
  const Table& messages() const { return messages_; }
  const Table& alarms() const { return alarms_; }
  const Section& batch() const { return batch_; }
  const Extensions& extensions() const { return extensions_; }
  const Section& sampleInfo() const { return sampleInfo_; }
  const DataTable& dataTable() const { return data_; }
  const ChannelCounts& channelCounts() const { return counts_; }
  std::uint64_t groupMask() const { return groupMask_; }
  bool crcMismatch() const { return crcMismatch_; }

  // The channel index of a channel number, or -1 (numbers outside 0..499 included).
  std::int32_t channelIndex(std::int32_t number) const;
  // The alarm records left after those before the first sample were dropped, in file order.
  const std::vector<KeptAlarm>& alarmRecords() const { return kept_; }
  const AlarmEvents& alarmEvents() const { return events_; }
  bool hasAlarmEvents() const { return hasEvents_; }

  std::int32_t dataCount() const { return sampleInfo_.view().i32(sample::kDataCount); }
  std::int64_t firstSample() const { return sampleInfo_.view().i64(sample::kFirstSample); }
  // Reads `count` whole data records from `first` into `out`; false on a read error.
  bool readRecords(std::int32_t first, std::int32_t count, std::vector<std::uint8_t>& out) const;

 private:
  std::int32_t readAll();
  void mapChannels();
  void keepAlarms();

  std::unique_ptr<ByteSource> source_;
  Section common_;
  FileOrder order_;
  Table channels_, groups_, messages_, alarms_;
  Section batch_;
  Extensions extensions_;
  Section sampleInfo_;
  DataTable data_;
  std::uint64_t recordsAt_ = 0;
  std::array<std::int16_t, kChannelMapSize> channelMap_{};
  ChannelCounts counts_;
  std::uint64_t groupMask_ = 0;
  bool crcMismatch_ = false;
  std::vector<KeptAlarm> kept_;
  AlarmEvents events_;
  bool hasEvents_ = false;
};

}  // namespace qm::readers::sorrel
