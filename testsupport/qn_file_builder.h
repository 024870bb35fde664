// Builds QN data files (.qnd) for tests from a small description: header
// area with comment and setting tables, then one block per unit holding its
// FIFO blocks, scan by scan (a ring of slots) or channel by channel.
// Written from the format description alone; shares no code with the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/byte_writer.h"

namespace qm::testsupport {

struct QnAlarmDescription {
  std::uint32_t type = 0;
  std::uint64_t on = 0;
  std::uint64_t off = 0;
};

struct QnChannelDescription {
  std::string tag;
  std::string name;
  std::string unit;
  int width = 2;  // value bytes: 2 or 4
  bool isFloat = false;
  std::uint32_t unitIndex = 0;
  std::uint32_t fifoIndex = 0;
  std::uint32_t position = 0;
  std::uint32_t word4 = 0;
  std::uint32_t word76 = 0;
  std::uint32_t word224 = 0;
  std::array<std::uint64_t, 6> scale{};
  std::array<QnAlarmDescription, 4> alarms{};
};

// One value slot: the alarm word, then the value (its low 16 bits for a
// 2-byte channel).
struct QnSlot {
  std::uint16_t alarmWord = 0;
  std::uint32_t value = 0;
};

struct QnScan {
  std::int64_t pcTime = 0;
  std::int32_t seconds = 0;
  std::int32_t milliseconds = 0;
  std::vector<QnSlot> slots;  // one per channel of the FIFO, in position order
};

struct QnFifoDescription {
  bool scanWise = true;
  bool pcTimes = true;
  bool qnTimes = true;
  std::uint32_t samplingInterval = 100;
  std::uint32_t word8 = 0;
  std::uint32_t word48 = 1;
  std::uint32_t word52 = 0;
  std::array<std::int32_t, 4> times32And40{};  // seconds and ms of the QNTimes at 32 and 40
  std::int64_t firstScanNumber = 0;  // the last is first + scans - 1; both -1 without scans
  std::uint32_t ringSlots = 0;       // scan-wise: slots of the ring; 0 = as many as scans
  std::uint32_t ringStart = 0;       // scan-wise: slot of the oldest scan
  std::uint32_t scanPadding = 0;     // scan-wise: unused bytes at the end of each slot
  std::vector<QnScan> scans;         // oldest first
};

struct QnUnitDescription {
  std::int64_t serialNumber = 0;
  std::uint32_t word4 = 0;
  std::uint32_t word16 = 0;
  std::vector<QnFifoDescription> fifos;
};

struct QnConstantDescription {
  std::string text;  // the 12 bytes before the word
  std::uint32_t word12 = 0;
};

struct QnMathDescription {
  std::uint32_t word0 = 0;
  std::uint32_t word4 = 0;
  std::string expression;  // 128 bytes
};

// A display group's channel entry: the u32 fields at 0, 4, 8, 12, 16, 20,
// 40, 44, 48, 52, 72 and the 8-byte values at 24, 32, 56, 64.
struct QnGroupEntryDescription {
  std::array<std::uint32_t, 11> words{};
  std::array<std::uint64_t, 4> values{};
};

struct QnGroupDescription {
  std::string name;
  std::vector<QnGroupEntryDescription> entries;  // up to 32; the rest are zero
};

struct QnMarkDescription {
  std::uint16_t kind = 1;  // 0: an empty slot
  std::uint16_t word2 = 0;
  std::uint32_t word4 = 0;
  std::uint64_t value8 = 0;
  std::string message;  // 16 bytes
};

struct QnFileDescription {
  Order order = Order::Little;
  std::uint32_t version = 0x01020100;
  std::uint16_t fileType = 1;
  std::uint16_t fileStatus = 0;
  std::array<std::uint32_t, 2> timeZone{};
  std::uint32_t timeCorrection = 0;
  std::uint32_t creator = 1;
  std::array<std::uint8_t, 16> fileIdentifier{};
  std::int64_t value48 = 0;
  std::uint32_t startReason = 1;
  std::uint32_t stopReason = 1;
  std::int64_t value64 = 0;
  std::int64_t pcTimeLimit = INT64_MAX;
  std::array<std::int32_t, 4> startEndTime{};  // start seconds, ms, end seconds, ms
  std::uint32_t flagWord = 0;
  std::string comment;
  std::uint32_t commentLength = 128;
  std::uint32_t channelRecordSize = 232;  // 176, 184 or 232
  std::vector<QnChannelDescription> channels;
  std::vector<QnConstantDescription> constants;
  std::vector<QnMathDescription> maths;
  std::vector<std::array<std::uint32_t, 4>> timers;
  std::vector<QnGroupDescription> groups;
  std::vector<QnMarkDescription> marks;
  std::array<std::uint8_t, 16> referenceIdentifier{};
  std::vector<std::int64_t> referenceFiles;
  std::vector<QnUnitDescription> units;
};

struct QnBuiltFile {
  std::vector<std::uint8_t> bytes;
  std::size_t headerSize = 0;
  std::vector<std::vector<std::size_t>> fifoDataOffsets;  // [unit][fifo]: start of the data area
};

QnBuiltFile buildQnFile(const QnFileDescription& recording);

// The unit serial number whose 7-bit characters, from bit 56 down, spell
// the text (at most nine characters).
std::int64_t qnSerialNumber(std::string_view text);

}  // namespace qm::testsupport
