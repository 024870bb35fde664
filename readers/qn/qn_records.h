// QN data file records in host order. Each struct has exactly the layout of
// its record in a little-endian file, so a record converted to host order is
// copied into its struct whole; fields whose meaning is unknown are named by
// their offset and handed through unchanged.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qm::readers::qn {

static_assert(std::endian::native == std::endian::little,
              "records are copied from little-endian images");

// Seconds since 1970 (UTC) and milliseconds.
struct QNTime {
  std::int32_t seconds;
  std::int32_t milliseconds;
};

struct QNFileTimeZoneR0100 {
  std::uint32_t word0;
  std::uint32_t word1;
};

// The fixed start of the header area; the comment and the setting tables follow.
struct QnFixedHeader {
  char magic[2];
  std::uint8_t zero;
  std::uint8_t byteOrder;  // 0: big-endian file
  std::uint32_t headerSize;
  std::uint32_t version;
  std::uint16_t fileType;
  std::uint16_t fileStatus;  // 0 normal, 1 recovered, 2 loss
  QNFileTimeZoneR0100 timeZone;
  std::uint32_t timeCorrection;  // 0 none, 1 synchronized, 2 combined
  std::uint32_t creator;         // 0 unknown, 1 QN100 ... 6 Wexa100
  std::uint8_t fileIdentifier[16];
  std::int64_t value48;
  std::uint32_t startReason;
  std::uint32_t stopReason;
  std::int64_t value64;
  std::int64_t pcTimeLimit;  // later last scans are left out of the alarm evaluation
  QNTime startTime;
  QNTime endTime;
  std::uint32_t flagWord;
  std::uint32_t commentLength;
};
static_assert(sizeof(QnFixedHeader) == 104 && offsetof(QnFixedHeader, value48) == 48 &&
              offsetof(QnFixedHeader, startTime) == 80);

struct QNFileAlarmR0100 {
  std::uint32_t alarmType;
  std::uint8_t bytes4[4];
  std::uint64_t onValue;
  std::uint64_t offValue;
};
static_assert(sizeof(QNFileAlarmR0100) == 24);

constexpr std::size_t kScaleValues = 6;
constexpr std::size_t kAlarmLevels = 4;

struct QNFileChannelR0102 {
  std::uint32_t valueWord;  // low byte: value width; bit 8: 4-byte floats
  std::uint32_t word4;
  char tag[16];
  char name[32];
  char unit[8];
  std::uint32_t unitIndex;
  std::uint32_t fifoIndex;
  std::uint32_t position;  // order of the channel within its FIFO
  std::uint32_t word76;
  std::uint64_t scale[kScaleValues];
  QNFileAlarmR0100 alarms[kAlarmLevels];
  std::uint32_t word224;
  std::uint8_t bytes228[4];
};
static_assert(sizeof(QNFileChannelR0102) == 232 && offsetof(QNFileChannelR0102, scale) == 80 &&
              offsetof(QNFileChannelR0102, alarms) == 128 &&
              offsetof(QNFileChannelR0102, word224) == 224);

constexpr std::uint32_t kValueWidthMask = 0xFF;

struct QNFileConstantR0100 {
  std::uint8_t bytes0[12];
  std::uint32_t word12;
};
static_assert(sizeof(QNFileConstantR0100) == 16);

struct QNFileMathR0100 {
  std::uint32_t word0;
  std::uint32_t word4;
  char expression[128];
};
static_assert(sizeof(QNFileMathR0100) == 136);

struct QNFileTimerR0100 {
  std::uint32_t words[4];
};
static_assert(sizeof(QNFileTimerR0100) == 16);

struct QNFileDispChR0100 {
  std::uint32_t word0, word4, word8, word12, word16, word20;
  std::uint64_t value24, value32;
  std::uint32_t word40, word44, word48, word52;
  std::uint64_t value56, value64;
  std::uint32_t word72;
  std::uint8_t bytes76[4];
};
static_assert(sizeof(QNFileDispChR0100) == 80 && offsetof(QNFileDispChR0100, value56) == 56);

constexpr std::size_t kChannelsPerGroup = 32;

struct QnGroup {
  char name[32];
  QNFileDispChR0100 entries[kChannelsPerGroup];
};
static_assert(sizeof(QnGroup) == 2592);

struct QNFileMarkR0100 {
  std::uint16_t kind;  // 0: empty slot
  std::uint16_t word2;
  std::uint32_t word4;
  std::uint64_t value8;
  char message[16];
};
static_assert(sizeof(QNFileMarkR0100) == 32);

struct QNFileUnitHeaderR0100 {
  std::uint32_t headerLength;
  std::uint32_t word4;
  std::int64_t serialNumber;
  std::uint32_t word16;
  std::uint32_t fifoCount;
};
static_assert(sizeof(QNFileUnitHeaderR0100) == 24);

struct QNFileFifoHeaderR0102 {
  std::uint32_t headerLength;
  std::uint32_t flags;
  std::uint32_t word8;
  std::uint32_t samplingInterval;  // milliseconds
  std::int64_t firstScanNumber;    // -1 when none
  std::int64_t lastScanNumber;     // -1 when none
  QNTime time32;
  QNTime time40;
  std::uint32_t word48;
  std::uint32_t word52;
  std::uint32_t scanSize;  // scan-wise layout
  std::uint32_t word60;
  std::uint32_t ringStart;  // slot of the oldest scan
  std::uint32_t word68;
};
static_assert(sizeof(QNFileFifoHeaderR0102) == 72 &&
              offsetof(QNFileFifoHeaderR0102, ringStart) == 64);

constexpr std::uint32_t kFifoScanWise = 0x01;
constexpr std::uint32_t kFifoPcTimes = 0x10;
constexpr std::uint32_t kFifoQnTimes = 0x20;

// A value slot: the alarm word (bit k: level k + 1 active), then the value.
constexpr int kShortSlotSize = 4;  // QNDataShort: 16-bit value
constexpr int kFloatSlotSize = 6;  // QNDataFloat: 32-bit integer or float
constexpr std::size_t kAlarmWordSize = 2;
constexpr std::size_t kTimeSize = 8;  // a PC time or a QNTime

// Layout of the file.
constexpr char kMagic[2] = {'Q', 'N'};
constexpr std::uint32_t kMaxVersion = 0x01020100;
constexpr std::uint16_t kDataFileType = 1;
constexpr std::size_t kPrefixSize = 8;  // magic, zero byte, byte-order byte, header size
constexpr std::size_t kChannelRecordShort = 176;
constexpr std::size_t kChannelRecordMiddle = 184;  // carries the u32 at 224 at 176
constexpr std::size_t kMaxUnits = 21;
constexpr std::size_t kMaxFifosPerUnit = 4;
constexpr std::size_t kBlockSizeWord = 4;  // each unit and FIFO block starts with its size

}  // namespace qm::readers::qn
