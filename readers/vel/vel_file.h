// VelFile: one open Vel display or event file of either layout. Opening
// checks that the structure the queries rely on lies inside the file,
// decodes the header, the channel table, the groups and the alarm intervals,
// and locates the alarm, message and batch sections. Records, messages and
// alarms are read from the file when asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/common/reader_profile.h"
#include "readers/vel/vel_alarm_table.h"
#include "readers/vel/vel_channel_map.h"
#include "readers/vel/vel_clock.h"
#include "readers/vel/vel_column_cache.h"
#include "readers/vel/vel_groups.h"
#include "readers/vel/vel_header.h"
#include "readers/vel/vel_layout.h"
#include "readers/vel/vel_records.h"
#include "readers/vel/vel_ring.h"

namespace qm::readers::vel {

// A section of fixed-size records, counted only as far as it lies in the file.
struct VelSection {
  std::uint64_t offset = 0;
  std::uint32_t count = 0;
};

class VelFile {
 public:
  // Opens an image whose header passed the acceptance checks. VEL_STATUS_OK,
  // or VEL_STATUS_NOT_THIS_FORMAT when the channel table (and directory)
  // lie outside the file, the channel count, record size or records kept is
  // not above 0, the oldest slot lies outside the ring, or a channel's
  // values lie outside the record.
  int open(std::unique_ptr<ByteSource> source, const VelLayout& layout, const ReaderProfile& profile);

  const VelLayout& layout() const { return *layout_; }
  const VelHeader& header() const { return header_; }
  int crcStatus() const { return crcStatus_; }

  std::int32_t channelCount() const { return static_cast<std::int32_t>(channels_.size()); }
  // The channel with this table index, or null.
  const VelChannel* channel(std::int32_t index) const;
  // The table index of a channel number, or -1.
  std::int32_t channelIndex(std::int32_t number) const { return map_.index(number); }
  std::int32_t measuringChannels() const { return measuring_; }
  std::int32_t mathChannels() const { return math_; }
  std::int32_t externalChannels() const { return external_; }

  const AlarmTable& alarmTable() const { return alarms_; }
  std::uint32_t alarmCount() const { return alarmSection_.count; }
  std::uint32_t messageCount() const { return messageSection_.count; }
  const std::optional<VelBatch>& batch() const { return batch_; }
  // layout().groups entries; unused ones where the file keeps no record.
  const std::vector<VelGroup>& groups() const { return groups_; }

  std::uint32_t recordsKept() const { return header_.recordsKept; }
  std::int64_t intervalEighths() const { return timing_.interval; }
  // The trigger stamp: its seconds and its fraction byte.
  VelTime triggerTime() const { return timing_.trigger; }
  const VelClock& clock() const { return timing_.clock; }

  // The index (0 = the oldest kept record) of an absolute record number.
  std::int32_t recordIndex(std::uint32_t number) const;

  // Alarm and message records by index; nothing for an index outside the
  // section or a failed read.
  std::optional<VelAlarmRecord> alarm(std::int32_t index) const;
  std::optional<VelMessage> message(std::int32_t index) const;

  // Whether value 0 or 1 (a display file's maximum) of a channel lies in
  // the record; the open has made sure of the values of the file's kind.
  bool valueInRecord(const VelChannel& channel, int value) const;

  // Values of the channel with this table index for records start ..
  // start + count - 1, which the caller keeps inside the ring: the first
  // value of each record (0) or the second of a display file's pair (1).
  // The first read decodes every column of the file at once.
  ColumnRead column(std::int32_t channel, int value, std::int64_t start, std::int64_t count, void* values) const;

 private:
  RingGeometry ring() const;
  std::uint32_t valuesPerRecord() const { return header_.display() ? 2 : 1; }
  bool readChannels(const ByteView& table);
  void locateSections(const ByteView& header, const ByteView& directory);
  bool readAlarms();
  void readBatch(std::uint64_t offset, bool present);
  void readGroups(VelSection section);

  std::unique_ptr<ByteSource> source_;
  const VelLayout* layout_ = &kStandardLayout;
  VelHeader header_;
  int crcStatus_ = -1;
  std::vector<VelChannel> channels_;
  ChannelMap map_;
  std::int32_t measuring_ = 0;
  std::int32_t math_ = 0;
  std::int32_t external_ = 0;
  VelSection alarmSection_;
  VelSection messageSection_;
  std::optional<VelBatch> batch_;
  std::vector<VelGroup> groups_;
  AlarmTable alarms_;
  HeaderTiming timing_{kNoVelTime, 0, VelClock()};
  enum class CacheState { NotTried, Built, Refused };
  mutable CacheState cacheState_ = CacheState::NotTried;
  mutable ColumnCache cache_;
};

}  // namespace qm::readers::vel
