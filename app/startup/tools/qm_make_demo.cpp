// Writes a small demo installation for a first conversion: a QN recorder file
// of three channels and ten scans (written with the QN writer), an empty
// target folder, and an option file that converts to CSV and leaves the
// source in place.
//
//   qm_make_demo <demo folder> [scans]
//
// gives <demo folder>/in/demo.qnd, <demo folder>/out/ and
// <demo folder>/program/Quillmark.ini; the program folder still needs the
// programs and reader libraries. Another number of scans (one a second) makes
// a recording of any length for measurements; it is written piece by piece.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_writer.h"
#include "readers/qn/qn_records.h"

namespace {

namespace qn = qm::readers::qn;
namespace fs = std::filesystem;

constexpr std::uint32_t kFileVersion = 0x01020100;
constexpr std::uint32_t kCreatorQN100 = 1;
constexpr std::uint32_t kReasonByUser = 1;
constexpr std::uint32_t kCommentLength = 128;
constexpr std::uint32_t kAlarmLevels = 4;
constexpr std::uint32_t kFloatValue = 4 | 0x100;  // 4-byte value, stored as a float
constexpr std::uint32_t kSamplingMs = 1000;
constexpr std::int32_t kStartSeconds = 1716537600;  // 2024-05-24 08:00:00 UTC
constexpr std::size_t kDemoScans = 10;
constexpr std::size_t kScansPerWrite = 64 * 1024;
constexpr std::size_t kSerialCharacters = 9;

struct DemoChannel {
  const char* tag;
  const char* name;
  const char* unit;
  float first;
  float step;
};

constexpr std::array<DemoChannel, 3> kChannels{{
    {"TI101", "Oven temperature", "degC", 21.5f, 0.25f},
    {"PI102", "Line pressure", "bar", 4.0f, 0.5f},
    {"FI103", "Water flow", "m3/h", 12.0f, -0.75f},
}};

template <typename Record>
void append(std::vector<std::uint8_t>& bytes, const Record& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  bytes.insert(bytes.end(), p, p + sizeof(Record));
}

void appendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) { append(bytes, word); }

// Into a zero-filled fixed-width field, cut to its width.
void copyText(std::span<char> field, std::string_view text) {
  std::memcpy(field.data(), text.data(), std::min(field.size(), text.size()));
}

// A unit's serial number: nine 7-bit characters, the first in the highest bits.
std::int64_t serialOf(std::string_view nine) {
  std::uint64_t serial = 0;
  for (char c : nine.substr(0, kSerialCharacters)) serial = (serial << 7) | (static_cast<std::uint64_t>(c) & 0x7F);
  return static_cast<std::int64_t>(serial);
}

qn::QNTime scanTime(std::size_t scan) {
  return {kStartSeconds + static_cast<std::int32_t>(scan * kSamplingMs / 1000), 0};
}

// The header area in host order: fixed header, comment, channel table, the
// empty setting tables and one unit.
std::vector<std::uint8_t> headerArea(std::size_t scans) {
  qn::QnFixedHeader fixed{};
  fixed.magic[0] = 'Q';
  fixed.magic[1] = 'N';
  fixed.byteOrder = 1;  // little-endian file
  fixed.version = kFileVersion;
  fixed.fileType = qn::kDataFileType;
  fixed.creator = kCreatorQN100;
  fixed.startReason = kReasonByUser;
  fixed.stopReason = kReasonByUser;
  fixed.pcTimeLimit = std::numeric_limits<std::int64_t>::max();
  fixed.startTime = scanTime(0);
  fixed.endTime = scanTime(scans - 1);
  fixed.commentLength = kCommentLength;

  std::vector<std::uint8_t> area;
  append(area, fixed);
  std::array<char, kCommentLength> comment{};
  copyText(comment, "Quillmark demo recording");
  area.insert(area.end(), comment.begin(), comment.end());

  appendWord(area, static_cast<std::uint32_t>(kChannels.size()));
  appendWord(area, sizeof(qn::QNFileChannelR0102));
  appendWord(area, kAlarmLevels);
  appendWord(area, sizeof(qn::QNFileAlarmR0100));
  for (std::uint32_t i = 0; i < kChannels.size(); ++i) {
    qn::QNFileChannelR0102 channel{};
    channel.valueWord = kFloatValue;
    channel.word4 = i;  // the channel's number, from 0
    copyText(channel.tag, kChannels[i].tag);
    copyText(channel.name, kChannels[i].name);
    copyText(channel.unit, kChannels[i].unit);
    channel.position = i;
    append(area, channel);
  }
  for (std::uint32_t recordSize : {sizeof(qn::QNFileConstantR0100), sizeof(qn::QNFileMathR0100),
                                   sizeof(qn::QNFileTimerR0100)}) {
    appendWord(area, 0);
    appendWord(area, recordSize);
  }
  appendWord(area, 0);  // display groups
  appendWord(area, sizeof(qn::QnGroup));
  appendWord(area, qn::kChannelsPerGroup);
  appendWord(area, sizeof(qn::QNFileDispChR0100));
  appendWord(area, 0);  // marks
  appendWord(area, sizeof(qn::QNFileMarkR0100));
  area.insert(area.end(), 16, 0);  // reference identifier
  appendWord(area, 0);             // reference files
  appendWord(area, 1);             // units

  const auto headerSize = static_cast<std::uint32_t>(area.size());
  std::memcpy(area.data() + offsetof(qn::QnFixedHeader, headerSize), &headerSize, sizeof headerSize);
  return area;
}

// One slot of a 4-byte channel: the alarm word, then the value.
using Slot = std::array<std::uint8_t, qn::kFloatSlotSize>;

// The slots of scans [first, first + count).
std::vector<Slot> channelSlots(const DemoChannel& channel, std::size_t first, std::size_t count) {
  std::vector<Slot> slots(count);
  for (std::size_t k = 0; k < count; ++k) {
    const float value = channel.first + channel.step * static_cast<float>(first + k);
    std::memcpy(slots[k].data() + qn::kAlarmWordSize, &value, sizeof value);
  }
  return slots;
}

bool writeRecording(const fs::path& path, std::size_t scans) {
  std::int32_t error = 0;
  qn::QnFileWriter writer;
  const auto check = [&](int status, const char* step) {
    if (status == QN_STATUS_OK) return true;
    std::cerr << "qm_make_demo: " << step << " of " << path << " failed (status " << status << ", error " << error
              << ")\n";
    return false;
  };
  if (!check(writer.OpenForWrite(path.string(), error), "creating")) return false;
  if (!check(writer.EditWriteQnFileHeader(headerArea(scans), error), "the header")) return false;

  const std::size_t dataBytes = scans * qn::kTimeSize + kChannels.size() * scans * qn::kFloatSlotSize;
  const auto fifoBlock = static_cast<std::uint32_t>(qn::kBlockSizeWord + sizeof(qn::QNFileFifoHeaderR0102) + dataBytes);
  qn::QNFileUnitHeaderR0100 unit{};
  unit.headerLength = sizeof unit;
  unit.serialNumber = serialOf("QN0004711");
  unit.fifoCount = 1;
  if (!check(writer.EditWriteQnFileUnitDataSizeHeader(
                 static_cast<std::uint32_t>(qn::kBlockSizeWord + sizeof unit + fifoBlock), unit, error),
             "the unit header")) {
    return false;
  }
  qn::QNFileFifoHeaderR0102 fifo{};
  fifo.headerLength = sizeof fifo;
  fifo.flags = qn::kFifoQnTimes;  // channel by channel, recorder times only
  fifo.samplingInterval = kSamplingMs;
  fifo.firstScanNumber = 0;
  fifo.lastScanNumber = static_cast<std::int64_t>(scans) - 1;
  fifo.time32 = scanTime(0);
  fifo.time40 = scanTime(scans - 1);
  fifo.word48 = 1;
  if (!check(writer.EditWriteQnFileFifoDataSizeHeader(fifoBlock, fifo, error), "the FIFO header")) return false;

  // Channel by channel: the times of all scans, then each channel's column.
  for (std::size_t first = 0; first < scans; first += kScansPerWrite) {
    std::vector<qn::QNTime> times(std::min(kScansPerWrite, scans - first));
    for (std::size_t k = 0; k < times.size(); ++k) times[k] = scanTime(first + k);
    if (!check(writer.EditWriteQnFileFifoPCQNTimeData(times.size(), nullptr, times.data(), error), "the times")) {
      return false;
    }
  }
  for (const auto& channel : kChannels) {
    for (std::size_t first = 0; first < scans; first += kScansPerWrite) {
      const auto slots = channelSlots(channel, first, std::min(kScansPerWrite, scans - first));
      if (!check(writer.EditWriteQnFileFifoChannelData(slots.size(), qn::kFloatSlotSize, slots.data(), error),
                 "a channel")) {
        return false;
      }
    }
  }
  writer.close();
  return true;
}

bool writeOptionFile(const fs::path& path, const fs::path& source, const fs::path& target) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[start]\r\n"
      << "autostart=0\r\n"
      << "[file]\r\n"
      << "sourcepath=" << source.string() << "\r\n"
      << "targetpath=" << target.string() << "\r\n"
      << "binfilemodus=2\r\n"  // keep the source where it is and list it in the done-list
      << "targetformat=0\r\n"  // CSV
      << "fileextension=csv\r\n"
      << "targetnameformat=>$O\r\n"
      << "measurementsinclusive=1\r\n"
      << "[userdefined]\r\n"
      << "Channels=ALL\r\n"
      << "listseparator=;\r\n"
      << "decseparator=.\r\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t scans = kDemoScans;
  if (argc == 3) {
    const std::string_view text = argv[2];
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), scans);
    if (failed != std::errc() || end != text.data() + text.size() || scans == 0) argc = 0;
  }
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: qm_make_demo <demo folder> [scans]\n";
    return 2;
  }
  const fs::path demo = fs::absolute(argv[1]);
  std::error_code error;
  for (const char* folder : {"in", "out", "program"}) {
    if (fs::create_directories(demo / folder, error); error) {
      std::cerr << "qm_make_demo: cannot create " << demo / folder << ": " << error.message() << '\n';
      return 1;
    }
  }
  if (!writeRecording(demo / "in" / "demo.qnd", scans)) return 1;
  if (!writeOptionFile(demo / "program" / "Quillmark.ini", demo / "in", demo / "out")) {
    std::cerr << "qm_make_demo: cannot write " << demo / "program" / "Quillmark.ini" << '\n';
    return 1;
  }
  std::cout << (demo / "in" / "demo.qnd").string() << "\n";
  return 0;
}
