/*
 * Drives one CDllQnFileAccess through fuzz input held in memory. After a successful open it reads
 * every header table, visits at most six FIFOs with up to two channels each, rounds the recording
 * times, and closes. Each read is made both with sound arguments and with arguments chosen to be
 * refused. QM_FUZZ_CHECK ties each status to what the parsed header says, for example an empty
 * table answering QN_STATUS_TABLE_ABSENT. A damaged file may make a read answer
 * QN_STATUS_READ_ERROR, which counts as a normal outcome.
 */
#include "readers/qn/fuzz/qn_class_reads.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "readers/qn/fuzz/qn_export_reads.h"
#include "readers/qn/fuzz/qn_time_fuzz.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::qn::fuzz {
namespace {

using testsupport::IndexProbe;
using testsupport::indexProbes;

// This is counted over all units together, so at most six FIFOs are read per input.
constexpr std::size_t kFifosRead = 6;
constexpr std::size_t kChannelsReadPerFifo = 2;
constexpr std::size_t kBuffersRead = 3;  // channels of one multi-channel read
constexpr int kAlarmCapacity = 64;
// This is used only where the checks expect QN_STATUS_BAD_ARGUMENT, as a value size the class
// refuses.
constexpr int kBadSlotSize = 5;
constexpr std::uint32_t kLongestFileInterval = 1000;  // the file's rounding never uses more

// Outputs of `count` scans of one channel.
struct Column {
  // values gets 2 bytes per scan for the short slot size and 4 for any other size, matching
  // int16_t and int32_t values.
  Column(std::size_t count, int valueSize)
      : pcTimes(count), seconds(count), milliseconds(count), alarmWords(count),
        values(count * (valueSize == kShortSlotSize ? sizeof(std::int16_t) : sizeof(std::int32_t))) {}

  // The pointers stay valid only while this Column lives and its vectors are not resized.
  ScanColumns outputs() {
    return {pcTimes.data(), seconds.data(), milliseconds.data(), alarmWords.data(), values.data()};
  }

  std::vector<std::int64_t> pcTimes;
  std::vector<std::int32_t> seconds;
  std::vector<std::int32_t> milliseconds;
  std::vector<std::uint16_t> alarmWords;
  std::vector<std::uint8_t> values;
};

// Fuzzed data can be damaged past the header, so QN_STATUS_READ_ERROR counts as a finished read
// alongside QN_STATUS_OK.
bool readStatus(int status) { return status == QN_STATUS_OK || status == QN_STATUS_READ_ERROR; }

struct FifoChannel {
  std::uint32_t position;
  int slotSize;  // of its width, as a channel-wise FIFO stores it
  const QNFileAlarmR0100* alarms;
};

std::vector<FifoChannel> channelsOf(const QnHeaderArea& header, std::size_t unit, std::size_t fifo) {
  std::vector<FifoChannel> found;
  for (const auto& c : header.channels) {
    // The class names positions as int: larger ones cannot be asked for.
    if (c.unitIndex != unit || c.fifoIndex != fifo || c.position > std::numeric_limits<int>::max()) continue;
    // A width of 4 in the masked value word means a float slot; every other width is read as a
    // short slot.
    const int width = static_cast<int>(c.valueWord & kValueWidthMask);
    found.push_back({c.position, width == 4 ? kFloatSlotSize : kShortSlotSize, c.alarms});
    // The loop stops at two channels, so a FIFO with many channels costs no more to check.
    if (found.size() == kChannelsReadPerFifo) break;
  }
  return found;
}

void readSeveralChannels(const CDllQnFileAccess& reader, int u, int f, std::uint32_t scans, std::uint32_t first,
                         bool scanWise) {
  // Reads are capped at kScansPerRead scans; a FIFO with fewer scans reads them all.
  const int count = static_cast<int>(std::min<std::uint32_t>(scans, kScansPerRead));
  // One, two and three buffers are tried in turn, alternating slot sizes: the first buffer is
  // short, the second float, and the third short again.
  for (std::size_t n = 1; n <= kBuffersRead; ++n) {
    std::vector<Column> columns;
    std::vector<QNDllChReadBuffer> buffers;
    for (std::size_t c = 0; c < n; ++c) {
      const int size = c % 2 == 0 ? kShortSlotSize : kFloatSlotSize;
      columns.emplace_back(static_cast<std::size_t>(count), size);
    }
    for (std::size_t c = 0; c < n; ++c) {
      buffers.push_back({c % 2 == 0 ? kShortSlotSize : kFloatSlotSize, columns[c].alarmWords.data(),
                         columns[c].values.data()});
    }
    const int status = reader.GetQnFileFifoData(u, f, static_cast<int>(first), count, buffers);
    // Only scan-wise FIFOs keep the channels of a scan together.
    QM_FUZZ_CHECK(scanWise ? readStatus(status) || status == QN_STATUS_BAD_ARGUMENT
                           : status == QN_STATUS_BAD_ARGUMENT);
    // With the last buffer's size changed to one the class refuses, the same read must now fail
    // with QN_STATUS_BAD_ARGUMENT whatever the FIFO layout.
    buffers.back().valueSize = kBadSlotSize;
    QM_FUZZ_CHECK(reader.GetQnFileFifoData(u, f, static_cast<int>(first), count, buffers) == QN_STATUS_BAD_ARGUMENT);
  }
  // Asking for one scan more than the FIFO holds is refused: with 3 scans, a count of 4 must
  // answer QN_STATUS_BAD_ARGUMENT. This is skipped when the cap already limits the read.
  if (scans < static_cast<std::uint32_t>(kScansPerRead)) {
    Column column(scans + 1, kShortSlotSize);
    const QNDllChReadBuffer buffer{kShortSlotSize, column.alarmWords.data(), column.values.data()};
    QM_FUZZ_CHECK(reader.GetQnFileFifoData(u, f, static_cast<int>(first), static_cast<int>(scans) + 1,
                                           std::span(&buffer, 1)) == QN_STATUS_BAD_ARGUMENT);
  }
}

// Slots counted from the start of the data area: the first ones, a stride,
// the slot of the last scan of a ring that starts at 0, the slot before the
// ring start (the newest scan of a ring that wrapped), and far beyond.
void readDecimated(const CDllQnFileAccess& reader, int u, int f, const QnFifo& fifo, const FifoChannel& c) {
  constexpr int kIntMax = std::numeric_limits<int>::max();
  const std::uint32_t scans = fifo.scanCount();
  const int count = static_cast<int>(std::min<std::uint32_t>(scans, kScansPerRead));
  // Clamps a derived slot to the range 0 to INT_MAX, so with 0 scans or a ring start of 0 the base
  // of -1 becomes 0 instead of a negative base.
  const auto slot = [](std::int64_t s) { return static_cast<int>(std::clamp<std::int64_t>(s, 0, kIntMax)); };
  // The fields follow the argument order of GetQnCfFileFifoScanDataByIndex: count, start, step,
  // base.
  struct Stride {
    int count, start, step, base;
  };
  // The last stride starts at INT_MAX with a step of 2, so start plus one step already passes
  // INT_MAX.
  const Stride strides[] = {{count, 0, 1, 0},
                            {std::min(count, 4), 1, 3, 1},
                            {1, 0, 1, slot(std::int64_t{scans} - 1)},
                            {1, 0, 1, slot(std::int64_t{fifo.header().ringStart} - 1)},
                            {1, 0, 1, kIntMax},
                            {1, kIntMax, 2, 0}};
  for (const Stride& s : strides) {
    for (int size : {kShortSlotSize, kFloatSlotSize}) {
      Column column(static_cast<std::size_t>(std::max(s.count, 0)), size);
      const int status = reader.GetQnCfFileFifoScanDataByIndex(u, f, static_cast<int>(c.position), column.outputs(),
                                                              s.count, size, s.start, s.step, s.base);
      // Any stride may land outside the data, so QN_STATUS_BAD_ARGUMENT is accepted as well as a
      // read.
      QM_FUZZ_CHECK(readStatus(status) || status == QN_STATUS_BAD_ARGUMENT);
    }
  }
  Column one(1, kShortSlotSize);
  const int pos = static_cast<int>(c.position);
  // A step of 0 is refused, and so are a negative base and an unknown value size.
  QM_FUZZ_CHECK(reader.GetQnCfFileFifoScanDataByIndex(u, f, pos, one.outputs(), 1, kShortSlotSize, 0, 0, 0) ==
                QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(reader.GetQnCfFileFifoScanDataByIndex(u, f, pos, one.outputs(), 1, kShortSlotSize, 0, 1, -1) ==
                QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(reader.GetQnCfFileFifoScanDataByIndex(u, f, pos, one.outputs(), 1, kBadSlotSize, 0, 1, 0) ==
                QN_STATUS_BAD_ARGUMENT);
}

// Two occurrences match when their channel, level, type, and on and off indexes agree.
bool sameOccurrence(const QNDllAlarmData& a, const QNDllAlarmData& b) {
  return a.channelId == b.channelId && a.level == b.level && a.alarmType == b.alarmType &&
         a.onIndex == b.onIndex && a.offIndex == b.offIndex;
}

// A capacity too small for every occurrence keeps the first ones, as a
// large capacity finds them; one exactly large enough keeps them all.
void readAlarms(const CDllQnFileAccess& reader, int u, int f, const FifoChannel& c) {
  constexpr std::int32_t kChannelId = 7;
  const int levels = static_cast<int>(kAlarmLevels);
  const int pos = static_cast<int>(c.position);
  std::vector<QNDllAlarmData> all(kAlarmCapacity);
  int found = 0;
  // A first read with room for 64 occurrences gives the reference list; QN_STATUS_ALARMS_FULL
  // means even that was too small.
  const int status = reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, levels, c.alarms, all.data(),
                                                 found, kAlarmCapacity);
  QM_FUZZ_CHECK(readStatus(status) || status == QN_STATUS_ALARMS_FULL);
  QM_FUZZ_CHECK(found >= 0 && found <= kAlarmCapacity);

  // The capacities are 0, 1, found - 1 and found; when found is 0, the negative one is skipped.
  // With found 3, capacity 2 must answer QN_STATUS_ALARMS_FULL holding the first two reference
  // occurrences, and capacity 3 must answer QN_STATUS_OK with all three.
  for (int capacity : {0, 1, found - 1, found}) {
    if (capacity < 0) continue;
    std::vector<QNDllAlarmData> out(static_cast<std::size_t>(capacity));
    int count = 0;
    // With capacity 0, no array is passed at all.
    const int limited = reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, levels, c.alarms,
                                                    capacity ? out.data() : nullptr, count, capacity);
    QM_FUZZ_CHECK(count >= 0 && count <= capacity);
    // Exact comparisons need a reference read that finished with QN_STATUS_OK.
    if (status != QN_STATUS_OK) continue;
    QM_FUZZ_CHECK(limited == (capacity < found ? QN_STATUS_ALARMS_FULL : QN_STATUS_OK));
    QM_FUZZ_CHECK(count == std::min(capacity, found));
    for (int i = 0; i < count; ++i) QM_FUZZ_CHECK(sameOccurrence(out[i], all[i]));
  }

  // Occurrences go after those already in the array.
  std::vector<QNDllAlarmData> after(static_cast<std::size_t>(found) + 1);
  // count enters as 1, so one entry already sits at index 0. The read must place its found
  // occurrences from index 1 onward, leaving count at found + 1.
  int count = 1;
  const int appended = reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, levels, c.alarms,
                                                   after.data(), count, found + 1);
  if (status == QN_STATUS_OK) {
    QM_FUZZ_CHECK(appended == QN_STATUS_OK && count == found + 1);
    for (int i = 0; i < found; ++i) QM_FUZZ_CHECK(sameOccurrence(after[i + 1], all[i]));
  }

  // Without levels nothing can occur, so nothing fills up.
  int none = 0;
  const int quiet = reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, 0, nullptr, nullptr, none, 0);
  QM_FUZZ_CHECK(readStatus(quiet) && none == 0);
  if (status == QN_STATUS_OK) QM_FUZZ_CHECK(quiet == QN_STATUS_OK);
  // Level counts below 0 or above kAlarmLevels are refused.
  for (int bad : {-1, levels + 1}) {
    int zero = 0;
    QM_FUZZ_CHECK(reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, bad, c.alarms, all.data(), zero,
                                              kAlarmCapacity) == QN_STATUS_BAD_ARGUMENT);
  }
  // A count already at 2 with a capacity of 1 is refused rather than read.
  int over = 2;
  QM_FUZZ_CHECK(reader.GetQnFileChAlarmData(u, f, pos, kChannelId, c.slotSize, levels, c.alarms, all.data(), over,
                                            1) == QN_STATUS_BAD_ARGUMENT);
}

void readPcTimes(const CDllQnFileAccess& reader, int u, int f, std::uint32_t scans) {
  const int count = static_cast<int>(std::min<std::uint32_t>(scans, kScansPerRead));
  std::vector<std::int64_t> pcTimes(static_cast<std::size_t>(count));
  QM_FUZZ_CHECK(readStatus(reader.GetQnFileFifoPCTime(u, f, pcTimes.data(), count)));
  // A negative count is refused.
  QM_FUZZ_CHECK(reader.GetQnFileFifoPCTime(u, f, pcTimes.data(), -1) == QN_STATUS_BAD_ARGUMENT);
  if (scans < static_cast<std::uint32_t>(kScansPerRead)) {
    std::vector<std::int64_t> more(scans + 1);
    QM_FUZZ_CHECK(reader.GetQnFileFifoPCTime(u, f, more.data(), static_cast<int>(scans) + 1) ==
                  QN_STATUS_BAD_ARGUMENT);
  }
  const std::int64_t n = scans;
  // Of the ends 1, n, n + 1 and 0, only those from 1 to n are valid; with n at 0, all of them are
  // refused.
  for (std::int64_t end : {std::int64_t{1}, n, n + 1, std::int64_t{0}}) {
    // An end above INT_MAX, possible because scan counts are unsigned 32-bit, cannot be passed as
    // int and is skipped.
    if (end > std::numeric_limits<int>::max()) continue;
    std::int64_t pcTime = 0;
    const int status = reader.GetQnFileFifoScanDataEndPCTime(u, f, static_cast<int>(end), pcTime);
    QM_FUZZ_CHECK(end >= 1 && end <= n ? readStatus(status) : status == QN_STATUS_BAD_ARGUMENT);
  }
}

void readTables(const CDllQnFileAccess& reader) {
  const QnHeaderArea& header = reader.GetQnFileHeader();
  std::vector<QNFileConstantR0100> constants;
  // Each table query answers QN_STATUS_TABLE_ABSENT exactly when the header holds no such table.
  QM_FUZZ_CHECK(reader.GetQnFileConstants(constants) ==
                (header.constants.empty() ? QN_STATUS_TABLE_ABSENT : QN_STATUS_OK));
  std::vector<QNFileTimerR0100> timers;
  QM_FUZZ_CHECK(reader.GetQnFileTimers(timers) == (header.timers.empty() ? QN_STATUS_TABLE_ABSENT : QN_STATUS_OK));
  std::vector<QnGroup> groups;
  QM_FUZZ_CHECK(reader.GetQnFileGroupInfo(groups) == (header.groups.empty() ? QN_STATUS_TABLE_ABSENT : QN_STATUS_OK));
  // Math indexes are probed both inside and outside the table; an empty table answers absent
  // before the index is judged.
  for (const IndexProbe& m : indexProbes(header.maths.size())) {
    QNFileMathR0100 math{};
    const int expected = header.maths.empty() ? QN_STATUS_TABLE_ABSENT
                         : m.valid            ? QN_STATUS_OK
                                              : QN_STATUS_BAD_ARGUMENT;
    QM_FUZZ_CHECK(reader.GetQnFileMathChExpression(m.index, math) == expected);
  }
  // This is called only to run it over the fuzzed header; its result is not checked.
  reader.GetQnFileVersion();
}

void readFifos(const CDllQnFileAccess& reader) {
  const QnHeaderArea& header = reader.GetQnFileHeader();
  std::size_t fifosRead = 0;
  for (std::size_t u = 0; u < reader.units().size(); ++u) {
    const auto& fifos = reader.units()[u].fifos;
    // fifosRead counts across units, so once six FIFOs are read, the later units are looped over
    // without reading any.
    for (std::size_t f = 0; f < fifos.size() && fifosRead < kFifosRead; ++f, ++fifosRead) {
      const int ui = static_cast<int>(u);
      const int fi = static_cast<int>(f);
      const std::uint32_t scans = fifos[f].scanCount();
      readPcTimes(reader, ui, fi, scans);
      for (const FifoChannel& c : channelsOf(header, u, f)) {
        readSeveralChannels(reader, ui, fi, scans, c.position, fifos[f].scanWise());
        readDecimated(reader, ui, fi, fifos[f], c);
        readAlarms(reader, ui, fi, c);
      }
    }
  }
  // Both calls run over the parsed data, and their results are not checked.
  reader.GetLastDataPCTime();
  reader.GetQNFileMaxFifoDataNum();
}

void roundRecordingTimes(const CDllQnFileAccess& reader) {
  const QnFixedHeader& fixed = reader.GetQnFileHeader().fixed;
  QNTime start = fixed.startTime;
  QNTime end = fixed.endTime;
  // start and end are copies of the header times, rounded in place, so checkRounded can compare
  // them with the originals.
  reader.GetRoundStartEndTime(start, end);
  // The grid is the smallest sampling interval of the file, at most a second.
  std::uint32_t interval = kLongestFileInterval;
  for (const auto& unit : reader.units()) {
    // With no FIFOs the grid stays at kLongestFileInterval; with FIFOs sampling at 200 and 500 it
    // becomes 200.
    for (const auto& fifo : unit.fifos) interval = std::min(interval, fifo.header().samplingInterval);
  }
  checkRounded(fixed.startTime, fixed.endTime, start, end, interval);
}

}  // namespace

int readThroughClass(std::span<const std::uint8_t> bytes) {
  CDllQnFileAccess reader;
  // The reader reads from its own copy of the fuzz bytes, built here and moved into the
  // MemorySource.
  const int status =
      reader.openReadFileInfo(std::make_unique<MemorySource>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  // A refused open ends the run with its status, and nothing else is read.
  if (status != QN_STATUS_OK) return status;
  readTables(reader);
  readFifos(reader);
  roundRecordingTimes(reader);
  reader.close();
  // After close the reader holds no FIFOs: the largest FIFO data count is 0, and a PC-time read of
  // unit 0, FIFO 0 is refused.
  QM_FUZZ_CHECK(reader.GetQNFileMaxFifoDataNum() == 0);
  QM_FUZZ_CHECK(reader.GetQnFileFifoPCTime(0, 0, nullptr, 0) == QN_STATUS_BAD_ARGUMENT);
  return status;
}

}  // namespace qm::readers::qn::fuzz
