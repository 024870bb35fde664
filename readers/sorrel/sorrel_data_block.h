// The data block of a Sorrel block file: the data sections that make up a
// whole fixed-layout file, checked against the block's stricter rules and
// decoded with the shared section decoders. The block's own bytes stay as
// they lie in the file (it is never edited, so it is written back as read);
// the decoded sections are kept as images and offsets, never as addresses
// into the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "readers/sorrel/sorrel_block.h"
#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {

class CSorrelDataBlock final : public CSorrelBlock {
 public:
  void clear() override;
  int parse() override;
  // True only when every section's CRC matched.
  bool checkCrc() const override { return crcMatches_; }
  // Never edited: every section keeps the checksum it was read with.
  void updateCrc() override {}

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
  // Block offset of the first data record.
  std::size_t recordsAt() const { return recordsAt_; }
  std::int32_t dataCount() const { return sampleInfo_.view().i32(sample::kDataCount); }
  std::int64_t firstSample() const { return sampleInfo_.view().i64(sample::kFirstSample); }

  // The index of the first channel record with this number, or -1.
  std::int32_t channelIndex(std::int32_t number) const;

  // The record getters below return 3 for an empty block and 8 for a
  // channel index or first position outside the file, a negative count, or
  // a value outside the record; else 0, with the count read,
  // min(count, data count - first), in `read`.
  // Values in host order; event files (file kind 1) ignore the value index.
  int values(std::int32_t channel, std::int32_t first, std::int32_t valueIndex, std::int32_t count, void* buffer,
             std::int32_t* read) const;
  // The stored time of every record read.
  int valueTimes(std::int32_t channel, std::int32_t first, std::int32_t count, std::int32_t* seconds,
                 std::int32_t* ms, std::int32_t* read) const;
  // One byte per sample, bit k for alarm level k + 1: the channel's
  // alarm-state entry, changed by the alarm records in sample-number order.
  int alarmBits(std::int32_t channel, std::int32_t first, std::int32_t count, std::uint8_t* bits,
                std::int32_t* read) const;

 private:
  int walk();
  int readable(std::int32_t channel, std::int32_t first, std::int32_t count, std::int32_t* read) const;
  const std::uint8_t* record(std::int64_t position) const;

  FileOrder order_;
  Section common_;
  Table channels_, groups_, messages_, alarms_;
  Section batch_;
  Extensions extensions_;
  Section sampleInfo_;
  DataTable data_;
  std::size_t recordsAt_ = 0;
  std::vector<std::uint32_t> alarmOrder_;  // alarm record indexes in stable sample-number order
  bool crcMatches_ = false;
};

}  // namespace qm::readers::sorrel
