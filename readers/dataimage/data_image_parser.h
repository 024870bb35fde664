// Validates a data image, checks its CRC words, indexes its channel table
// and blocks, builds the per-channel alarm lists and answers the record
// queries of the reader libraries. The image stays owned by the caller and
// must outlive the parse; nothing outside it is ever read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "readers/common/byte_view.h"
#include "readers/dataimage/data_image_layout.h"
#include "readers/dataimage/data_image_outputs.h"
#include "readers/dataimage/data_image_variant.h"

namespace qm::readers::dataimage {

// Statuses of the parse and the queries.
enum DataImageStatus : int {
  kImageOk = 0,
  kImageUnknown = 2,       // kind, model, version, file kind, or outside the image
  kImageNoRecord = 3,      // Lumo model without records; block absent or index outside it
  kImageNoChannel = 4,     // no channels; channel index outside the table
  kImageBadYear = 5,       // start year 38..79
};

inline constexpr int kCrcNotChecked = -1;
inline constexpr int kCrcMatch = 0;
inline constexpr int kCrcMismatch = 1;

class CDataImageParser {
 public:
  explicit CDataImageParser(const DataImageVariant& variant) : variant_(&variant) {}
  CDataImageParser(const CDataImageParser&) = delete;
  CDataImageParser& operator=(const CDataImageParser&) = delete;
  CDataImageParser(CDataImageParser&&) = default;
  CDataImageParser& operator=(CDataImageParser&&) = default;

  // Parses an image; the parser keeps a view of it.
  int parse(std::span<const std::uint8_t> image);
  // The check of the first 208 bytes alone; the outputs only on status 0.
  static int checkHeader(const DataImageVariant& variant, std::span<const std::uint8_t> header,
                         ConnectInfo& out);

  int crcStatus() const { return crcStatus_; }

  int getCnctInfo(ConnectInfo& out) const;
  int getBasicInfo(BasicInfo& out) const;
  int getChDataInfo(std::int32_t channel, ChannelInfo& out) const;
  int getBatchInfo(BatchInfo& out) const;
  int getBatchComment(std::int32_t comment, BatchComment& out) const;
  int getChAlarmInfo(std::int32_t channel, ChannelAlarmInfo& out) const;
  int getMessageInfo(std::int32_t index, MessageInfo& out) const;
  int getGroupInfo(std::int32_t group, GroupInfo& out) const;
  int getGroupChInfo(std::int32_t group, std::int32_t member, GroupMemberInfo& out) const;
  int getAlarmInfo(std::int32_t index, AlarmInfo& out) const;
  int getTPVEventInfo(std::int32_t index, EventInfo& out) const;
  int getCtrlModeInfo(std::int32_t index, ControlModeInfo& out) const;
  int getLoopInfo(std::int32_t index, LoopInfo& out) const;
  int getLostCounts(LostCounts& out) const;

  // Runs from data index `first`, at most `count` entries, never past the
  // newest record; each returns the number written.
  std::int32_t getData(std::int32_t column, std::int32_t first, std::int32_t count, ImageTime* time,
                       void* values) const;
  std::int32_t getPlaceholders(std::int32_t column, std::int32_t first, std::int32_t count, ImageTime* time,
                               void* values) const;
  std::int32_t getAlarm(std::int32_t channel, std::int32_t first, std::int32_t count,
                        std::uint8_t* bits) const;
  std::int32_t getTimes(std::int32_t first, std::int32_t count, std::uint32_t* seconds,
                        std::int32_t* eighths) const;

  // Width of a channel's values in bytes (2 or 4); 0 for an unknown channel.
  int valueWidth(std::int32_t channel) const;
  std::int64_t recordsKept() const { return kept_; }
  std::int32_t channelCount() const { return static_cast<std::int32_t>(channels_.size()); }
  bool displayFile() const { return fileKind_ == 1; }

 private:
  enum Slot : std::size_t { kAlarms, kMessages, kBatch, kEvents, kControlModes, kGroups, kLoops, kSlots };
  struct BlockSlot {
    int type = 0xFF;
    std::uint64_t offset = 0;
    std::int64_t count = 0;
    std::uint64_t size = 0;
  };
  struct Channel {
    std::uint32_t offset;  // of the channel record in the image
    std::uint16_t valueOffset;
    std::uint8_t dataType;
  };
  struct AlarmNode {
    std::int32_t type;
    std::int64_t on;
    std::int64_t off;
  };
  using AlarmLists = std::array<std::vector<AlarmNode>, 4>;

  int checkRecords() const;
  void readDirectory();
  void checkCrc();
  void readChannels();
  void buildAlarmLists();

  // The record of a block; false when absent or not wholly inside the image.
  bool recordOf(Slot slot, std::int32_t index, std::size_t recordSize, ByteView& record) const;
  bool batchRecord(ByteView& record, bool& layoutB) const;
  std::size_t alarmRecordSize() const;
  std::size_t messageRecordSize() const;
  bool groupTableForm() const;
  bool groupRecord(std::int32_t group, ByteView& record) const;
  std::int32_t groupCount() const;

  std::int32_t dataIndex(std::uint32_t sampleNumber) const;
  ImageTime timeOf(std::int64_t dataIndex) const;
  ImageTime stampTime(const ByteView& record, std::size_t offset) const;
  std::string text(const ByteView& record, std::size_t offset, std::size_t width) const;
  std::int32_t channelIndexOf(std::int32_t number) const;
  // The channel and value position a column reads, or false.
  bool columnChannel(std::int32_t column, std::int32_t& channel, bool& second) const;
  std::int32_t runLength(std::int32_t channel, std::int32_t first, std::int32_t count) const;
  double decimalFactor(std::int32_t channel) const;

  const DataImageVariant* variant_;
  const DataImageLayout* layout_ = nullptr;
  ByteView image_;
  std::array<BlockSlot, kSlots> slots_{};
  std::vector<Channel> channels_;
  std::array<std::int32_t, 256> lookup_{};  // channel index by channel number; wide enough for any channel count
  std::int32_t measured_ = 0, math_ = 0, control_ = 0, external_ = 0;
  std::uint8_t kind_ = 0, model_ = 0, fileKind_ = 0;
  std::int64_t kept_ = 0;
  std::int64_t total_ = 0;
  std::int64_t oldest_ = 0;
  std::int64_t recordSize_ = 0;
  std::uint64_t dataArea_ = 0;
  std::uint64_t directoryEnd_ = 0;
  std::int64_t interval_ = 0;     // eighths
  std::int64_t firstRecord_ = 0;  // eighths since 1970
  int crcStatus_ = kCrcNotChecked;
  bool listsKept_ = false;
  std::vector<AlarmLists> alarmLists_;
};

}  // namespace qm::readers::dataimage
