// The outputs both Sorrel readers build alike from decoded section records:
// model texts, channel and group-channel information, batch fields, message
// fields and the times of sample numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/common/byte_view.h"
#include "readers/sorrel/sorrel_file_access.h"
#include "readers/sorrel/sorrel_sections.h"
#include "readers/sorrel/sorrel_time.h"

namespace qm::readers::sorrel {

std::string_view fieldOf(const ByteView& v, std::size_t offset, std::size_t width);

// The model text of the common record's model word ("Unknown" for others).
const char* modelText(std::uint32_t modelWord);
// The model's code in bits 24 to 27 of the device code; 0 for an unknown model.
std::uint32_t modelDeviceBits(std::uint32_t modelWord);

// Channel information of a channel record.
void putChannelInfo(const ByteView& ch, const ChannelInfo& out);
// A group slot's channel `index` (its record `ch`) with `marks` of the group's marks; `more` takes marks 3 and 4.
void putGroupChannel(const ByteView& g, const ByteView& ch, std::int32_t index, std::size_t marks,
                     const GroupChInfo& out, const GroupChannelInfo* more);
// Group name, used slots and number; a group not in use counts 0 slots and writes no name.
void putGroupInfo(const ByteView& g, char* name, std::int32_t* channelCount, std::int32_t* groupNumber,
                  std::int32_t* valid);

void putBatchInfo(const ByteView& b, std::int32_t* startKind, std::int32_t* stopKind, char* startUser,
                  char* stopUser, std::int32_t* present, std::int32_t* one);
void putBatchNames(const ByteView& b, char* name, std::int32_t* number, std::int32_t* field66);
// Description `index`: from the description list while it has the row,
// else one of the batch record's eight; false for any other index.
bool putDescription(const Extensions& lists, const ByteView& b, std::int32_t index, char* title, char* text);
// The 88-byte comment `index`, its time converted when a batch is present.
void copyComment(const ByteView& b, std::size_t index, std::uint16_t timeForm, std::uint8_t* record);
// Time, user and text of a comment record as copyComment hands it out.
void putComment(const std::uint8_t* record, std::int32_t* seconds, std::int32_t* ms, char* user, char* text);

// A stored time of a host-order image.
TimePair storedAt(const ByteView& v, std::size_t offset, std::uint16_t timeForm);
// The time of a sample number: the last sample's time less the interval per sample between them.
TimePair sampleNumberTime(const ByteView& sampleInfo, std::uint16_t timeForm, std::int64_t sampleNumber);
// The time of a position counted from the first of dataCount samples.
TimePair positionTime(const ByteView& sampleInfo, std::uint16_t timeForm, std::int32_t dataCount,
                      std::int64_t position);

// Message fields of a handed-out message record (times already converted)
// with the two time pairs in the order the reader hands them out.
void putMessage(const ByteView& r, TimePair first, TimePair second, const MessageInfo& out);

}  // namespace qm::readers::sorrel
