// The data block of a Sorrel block file: the data sections that make up a
// whole fixed-layout file, checked against the block's stricter rules and
// decoded with the shared section decoders. The block's own bytes stay as
// they lie in the file (it is never edited, so it is written back as read);
// the decoded sections are kept as images and offsets, never as addresses
// into the buffer.
#pragma once

#include <cstddef>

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

 private:
  int walk();

  FileOrder order_;
  Section common_;
  Table channels_, groups_, messages_, alarms_;
  Section batch_;
  Extensions extensions_;
  Section sampleInfo_;
  DataTable data_;
  std::size_t recordsAt_ = 0;
  bool crcMatches_ = false;
};

}  // namespace qm::readers::sorrel
