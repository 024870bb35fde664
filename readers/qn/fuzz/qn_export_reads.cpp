/*
 * Drives the plain getters of the reader on an open handle and checks each status against what the
 * file header announces. readThroughExports reads the header first, because its counts size the
 * index probes used by every later table getter. The channel table then yields unit, FIFO and
 * position triples that readUnits uses for FIFO data reads. Each output is its own heap allocation
 * of exactly the published size, so a write past the end leaves the allocation. Refused calls are
 * checked for writes by pre-filling outputs with kUntouched, and readWithDeadHandle expects almost
 * every getter to refuse a handle that names no open file.
 */
#include "readers/qn/fuzz/qn_export_reads.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_records.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::qn::fuzz {
namespace {

using testsupport::IndexProbe;
using testsupport::indexProbes;

// Bounds every value later cast to the 32-bit arguments of the exports, and also serves as an
// index far beyond any table.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kUntouched = 0xA5;  // fill of outputs a refused call must not write
constexpr std::size_t kWordPair = 2;       // an 8-byte value handed out as two words

// Gives each output a separate allocation of exactly `count` elements, value-initialised to zero,
// so no two outputs share memory that could hide an overrun.
template <typename T>
std::unique_ptr<T[]> heap(std::size_t count) {
  return std::make_unique<T[]>(count);
}

// The status of a table getter: the table absent wins over a bad index.
std::int32_t expectedStatus(bool valid, std::uint64_t count) {
  // For example, with no groups announced, index -1 must give QN_STATUS_TABLE_ABSENT rather than
  // QN_STATUS_BAD_ARGUMENT.
  if (count == 0) return QN_STATUS_TABLE_ABSENT;
  return valid ? QN_STATUS_OK : QN_STATUS_BAD_ARGUMENT;
}

// The header counts and times that size the later probes; all other header fields are read only to
// exercise the call.
struct Announced {
  std::uint32_t commentLength = 0;
  std::uint32_t channels = 0;
  std::uint32_t groups = 0;
  std::uint32_t channelsPerGroup = 0;
  std::uint32_t marks = 0;
  std::uint32_t references = 0;
  std::uint32_t units = 0;
  std::int32_t startSeconds = 0;
  std::int32_t endSeconds = 0;
};

// A channel as the FIFO readers name it.
struct ChannelRef {
  std::uint32_t unit;
  std::uint32_t fifo;
  std::uint32_t position;
};

// Reads the header twice: once with every output, whose counts are kept, and once with every
// output null, which must still succeed.
Announced readHeader(std::uint32_t handle) {
  Announced a;
  std::uint16_t fileType = 0, fileStatus = 0;
  std::uint32_t zone0 = 0, zone1 = 0, correction = 0, creator = 0, startReason = 0, stopReason = 0;
  std::uint32_t flagWord = 0, alarmSettings = 0;
  std::int64_t value48 = 0, value64 = 0, pcTimeLimit = 0;
  std::int32_t startMs = 0, endMs = 0;
  auto identifier = heap<std::uint8_t>(QN_IDENTIFIER_SIZE);
  auto referenceIdentifier = heap<std::uint8_t>(QN_IDENTIFIER_SIZE);
  QM_FUZZ_CHECK(DllQNGetFileHeader(handle, &fileType, &fileStatus, &zone0, &zone1, &correction, &creator,
                                   identifier.get(), &value48, &startReason, &stopReason, &value64,
                                   &pcTimeLimit, &a.startSeconds, &startMs, &a.endSeconds, &endMs,
                                   &flagWord, &a.commentLength, &a.channels, &alarmSettings, &a.groups,
                                   &a.channelsPerGroup, &a.marks, referenceIdentifier.get(),
                                   &a.references, &a.units) == QN_STATUS_OK);
  // Only data files are expected to reach this point.
  QM_FUZZ_CHECK(fileType == kDataFileType);
  QM_FUZZ_CHECK(DllQNGetFileHeader(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) == QN_STATUS_OK);
  return a;
}

void readComment(std::uint32_t handle, std::uint32_t length) {
  // A length that does not fit the signed length argument cannot be passed, so such a comment is
  // skipped.
  if (length > static_cast<std::uint32_t>(kInt32Max)) return;
  // Exactly the announced length; a zero length gives a zero-sized allocation that must not be
  // written.
  auto comment = heap<char>(length);
  QM_FUZZ_CHECK(DllQNGetFileComment(handle, static_cast<std::int32_t>(length), comment.get()) == QN_STATUS_OK);
  // Lengths that allow nothing write nothing.
  auto one = heap<std::uint8_t>(1);
  one[0] = kUntouched;
  // Zero, negative and the most negative lengths all allow no bytes, so the single pre-filled byte
  // must stay as it was.
  for (std::int32_t nothing : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    QM_FUZZ_CHECK(DllQNGetFileComment(handle, nothing, reinterpret_cast<char*>(one.get())) == QN_STATUS_OK);
    QM_FUZZ_CHECK(one[0] == kUntouched);
  }
  // A null buffer with zero length must also be accepted.
  QM_FUZZ_CHECK(DllQNGetFileComment(handle, 0, nullptr) == QN_STATUS_OK);
}

void readGroups(std::uint32_t handle, const Announced& a) {
  // Entry indexes around both the announced and the stored group width.
  std::vector<IndexProbe> entries = indexProbes(a.channelsPerGroup);
  // Probes are drawn from both widths, because an announced width larger than the stored one must
  // not make extra entries readable.
  for (const IndexProbe& e : indexProbes(kChannelsPerGroup)) entries.push_back(e);
  // Validity is judged only against the stored width, whatever the header announces.
  for (IndexProbe& e : entries) e.valid = e.index >= 0 && static_cast<std::size_t>(e.index) < kChannelsPerGroup;

  for (const IndexProbe& g : indexProbes(a.groups)) {
    auto name = heap<char>(QN_GROUP_NAME_SIZE);
    QM_FUZZ_CHECK(DllQNGetFileGroupName(handle, g.index, name.get()) == expectedStatus(g.valid, a.groups));
    for (const IndexProbe& e : entries) {
      // One slot for each of the eleven 32-bit outputs.
      std::uint32_t w[11] = {};
      auto v24 = heap<std::uint32_t>(kWordPair), v32 = heap<std::uint32_t>(kWordPair);
      auto v56 = heap<std::uint32_t>(kWordPair), v64 = heap<std::uint32_t>(kWordPair);
      const std::int32_t status =
          DllQNGetFileGroupChInfo(handle, g.index, e.index, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5],
                                  v24.get(), v32.get(), &w[6], &w[7], &w[8], &w[9], v56.get(), v64.get(), &w[10]);
      // An absent group table wins even when the entry index is bad as well.
      QM_FUZZ_CHECK(status == expectedStatus(g.valid && e.valid, a.groups));
      // Null outputs are tried only where a full read succeeded, so that they cannot mask a
      // refusal.
      if (status == QN_STATUS_OK) {
        QM_FUZZ_CHECK(DllQNGetFileGroupChInfo(handle, g.index, e.index, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr) == QN_STATUS_OK);
      }
    }
  }
}

void readMarks(std::uint32_t handle, const Announced& a) {
  for (const IndexProbe& m : indexProbes(a.marks)) {
    std::uint16_t kind = 0, word2 = 0;
    std::uint32_t word4 = 0;
    auto value8 = heap<std::uint32_t>(kWordPair);
    auto message = heap<char>(QN_MARK_TEXT_SIZE);
    // The 8-byte value is handed out as a word pair.
    const std::int32_t status = DllQNGetFileMarkData(handle, m.index, &kind, &word2, &word4, value8.get(), message.get());
    QM_FUZZ_CHECK(status == expectedStatus(m.valid, a.marks));
    if (status == QN_STATUS_OK) {
      QM_FUZZ_CHECK(kind != 0);  // empty slots are not marks
      QM_FUZZ_CHECK(DllQNGetFileMarkData(handle, m.index, nullptr, nullptr, nullptr, nullptr, nullptr) == QN_STATUS_OK);
    }
  }
}

// Only the status is checked, since the number returned has no rule to test against.
void readReferences(std::uint32_t handle, const Announced& a) {
  for (const IndexProbe& r : indexProbes(a.references)) {
    auto number = heap<std::int64_t>(1);
    QM_FUZZ_CHECK(DllQNGetFileRefFileNo(handle, r.index, number.get()) == expectedStatus(r.valid, a.references));
  }
}

void readAlarmSettings(std::uint32_t handle, const IndexProbe& c, std::uint32_t channels) {
  // Runs from one below the first level to one past the last, so both out-of-range levels are
  // tried.
  for (std::int32_t level = -1; level <= static_cast<std::int32_t>(kAlarmLevels); ++level) {
    std::uint32_t type = 0;
    auto on = heap<std::uint32_t>(kWordPair), off = heap<std::uint32_t>(kWordPair);
    const bool levelValid = level >= 0 && static_cast<std::size_t>(level) < kAlarmLevels;
    // A bad channel decides the status before the level is looked at. For example, channel index
    // -1 gives QN_STATUS_TABLE_ABSENT when no channels are announced and QN_STATUS_BAD_ARGUMENT
    // otherwise, at every level. A good channel is refused only for a bad level.
    const std::int32_t expected = !c.valid ? expectedStatus(false, channels)
                                  : levelValid ? QN_STATUS_OK : QN_STATUS_BAD_ARGUMENT;
    QM_FUZZ_CHECK(DllQNGetFileAlarmInfo(handle, c.index, level, &type, on.get(), off.get()) == expected);
    if (expected == QN_STATUS_OK) {
      QM_FUZZ_CHECK(DllQNGetFileAlarmInfo(handle, c.index, level, nullptr, nullptr, nullptr) == QN_STATUS_OK);
    }
  }
}

// Returns the unit, FIFO and position of each channel whose info read succeeds, in table order,
// for readUnits to use.
std::vector<ChannelRef> readChannels(std::uint32_t handle, const Announced& a) {
  std::vector<ChannelRef> found;
  for (const IndexProbe& c : indexProbes(a.channels)) {
    std::uint32_t valueWord = 0, word4 = 0, unit = 0, fifo = 0, position = 0, word76 = 0;
    auto tag = heap<char>(QN_TAG_TEXT_SIZE);
    auto name = heap<char>(QN_NAME_TEXT_SIZE);
    auto unitText = heap<char>(QN_UNIT_TEXT_SIZE);
    std::unique_ptr<std::uint32_t[]> scales[kScaleValues];
    // Each scale value is a word pair in its own allocation.
    for (auto& s : scales) s = heap<std::uint32_t>(kWordPair);
    const std::int32_t status =
        DllQNGetFileChannelInfo(handle, c.index, &valueWord, &word4, tag.get(), name.get(), unitText.get(),
                                &unit, &fifo, &position, &word76, scales[0].get(), scales[1].get(),
                                scales[2].get(), scales[3].get(), scales[4].get(), scales[5].get());
    QM_FUZZ_CHECK(status == expectedStatus(c.valid, a.channels));
    // Alarm settings are probed for every channel index, including refused ones, so this call
    // comes before the skip.
    readAlarmSettings(handle, c, a.channels);
    if (status != QN_STATUS_OK) continue;
    QM_FUZZ_CHECK(DllQNGetFileChannelInfo(handle, c.index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr) == QN_STATUS_OK);
    found.push_back({unit, fifo, position});
  }
  return found;
}

// The outputs of one FIFO read of `count` scans, filled so that a refused
// read shows whether it wrote.
struct FifoOutputs {
  // `count` is never zero here, because the caller clamps it to at least one.
  explicit FifoOutputs(std::size_t count)
      : count(count),
        pcTimes(heap<std::int64_t>(count)),
        seconds(heap<std::int32_t>(count)),
        milliseconds(heap<std::int32_t>(count)),
        alarmWords(heap<std::uint16_t>(count)),
        shortValues(heap<std::int16_t>(count)),
        longValues(heap<std::int32_t>(count)) {
    fill();
  }

  void fill() {
    std::memset(pcTimes.get(), kUntouched, count * sizeof(std::int64_t));
    std::memset(seconds.get(), kUntouched, count * sizeof(std::int32_t));
    std::memset(milliseconds.get(), kUntouched, count * sizeof(std::int32_t));
    std::memset(alarmWords.get(), kUntouched, count * sizeof(std::uint16_t));
    std::memset(shortValues.get(), kUntouched, count * sizeof(std::int16_t));
    std::memset(longValues.get(), kUntouched, count * sizeof(std::int32_t));
  }

  // Checks byte by byte that no buffer holds anything but the fill byte.
  bool untouched() const {
    auto clean = [](const void* p, std::size_t bytes) {
      const auto* b = static_cast<const std::uint8_t*>(p);
      return std::all_of(b, b + bytes, [](std::uint8_t x) { return x == kUntouched; });
    };
    return clean(pcTimes.get(), count * sizeof(std::int64_t)) && clean(seconds.get(), count * sizeof(std::int32_t)) &&
           clean(milliseconds.get(), count * sizeof(std::int32_t)) &&
           clean(alarmWords.get(), count * sizeof(std::uint16_t)) &&
           clean(shortValues.get(), count * sizeof(std::int16_t)) && clean(longValues.get(), count * sizeof(std::int32_t));
  }

  std::size_t count;
  std::unique_ptr<std::int64_t[]> pcTimes;
  std::unique_ptr<std::int32_t[]> seconds;
  std::unique_ptr<std::int32_t[]> milliseconds;
  std::unique_ptr<std::uint16_t[]> alarmWords;
  std::unique_ptr<std::int16_t[]> shortValues;
  std::unique_ptr<std::int32_t[]> longValues;
};

// Held in 64 bits, so that windows such as n + 1 or n - k + 1 cannot overflow before the range
// checks.
struct Window {
  std::int64_t start;
  std::int64_t count;
};

// Reads windows at both ends of the FIFO, one scan beyond it and far beyond
// it; a range outside the scans must be refused without writing.
void readFifoData(std::uint32_t handle, std::int32_t unit, std::int32_t fifo, std::uint32_t scans,
                  std::int64_t position, bool present) {
  const std::int64_t n = scans;
  // For example, with 100 scans k is 24 and the windows start at 0, 76 and 77; the one at 77 ends
  // a scan past the FIFO. With 10 scans k is 10, so the first two windows coincide.
  const std::int64_t k = std::min<std::int64_t>(n, kScansPerRead);
  const Window windows[] = {{0, k}, {n - k, k}, {n - k + 1, k}, {n, 0}, {n, 1}, {0, n + 1}, {-1, 1}, {0, -1},
                            {kInt32Max, 1}, {1, kInt32Max}};
  for (const Window& w : windows) {
    // Windows and positions that cannot be passed as 32-bit arguments are skipped, so the casts
    // below keep their values.
    if (w.start > kInt32Max || w.count > kInt32Max || position > kInt32Max) continue;
    // An empty window at the end, {n, 0}, counts as inside.
    const bool inside = w.start >= 0 && w.count >= 0 && w.start + w.count <= n;
    // Only a read that must be refused may be given fewer entries than it
    // asks for: a position not taken from the channel table may exist too.
    if (inside && w.count > kScansPerRead) continue;
    // Buffers hold between one and kScansPerRead entries, so {0, n + 1} on a long FIFO gets fewer
    // entries than it asks for. That is allowed only because such a read must be refused.
    FifoOutputs out(static_cast<std::size_t>(std::clamp<std::int64_t>(w.count, 1, kScansPerRead)));
    const auto start = static_cast<std::int32_t>(w.start);
    const auto count = static_cast<std::int32_t>(w.count);
    const auto at = static_cast<std::int32_t>(position);
    // Four reads of the same window: short and long with every output, float with only the value
    // output, and short with every output null.
    const std::int32_t statuses[] = {
        DllQNGetFileFifoShortData(handle, unit, fifo, at, count, start, out.pcTimes.get(), out.seconds.get(),
                                  out.milliseconds.get(), out.alarmWords.get(), out.shortValues.get()),
        DllQNGetFileFifoLongData(handle, unit, fifo, at, count, start, out.pcTimes.get(), out.seconds.get(),
                                 out.milliseconds.get(), out.alarmWords.get(), out.longValues.get()),
        DllQNGetFileFifoFloatData(handle, unit, fifo, at, count, start, nullptr, nullptr, nullptr, nullptr,
                                  out.longValues.get()),
        DllQNGetFileFifoShortData(handle, unit, fifo, at, count, start, nullptr, nullptr, nullptr, nullptr, nullptr)};
    for (std::int32_t status : statuses) {
      // A window outside the scans or a negative position must always be refused.
      if (!inside || position < 0) {
        QM_FUZZ_CHECK(status == QN_STATUS_BAD_ARGUMENT);
      } else if (present) {
        QM_FUZZ_CHECK(status == QN_STATUS_OK || status == QN_STATUS_READ_ERROR);
      }
    }
    // The buffers can be checked only when every call refused, since any accepted call may have
    // written them.
    if (std::all_of(std::begin(statuses), std::end(statuses),
                               [](std::int32_t s) { return s == QN_STATUS_BAD_ARGUMENT; })) {
      QM_FUZZ_CHECK(out.untouched());
    }
  }
}

// Bounds the FIFOs and channels read per input, so that every input stays cheap.
constexpr std::size_t kFifosRead = 6;
constexpr std::size_t kChannelsReadPerFifo = 2;

void readUnits(std::uint32_t handle, const Announced& a, const std::vector<ChannelRef>& channels) {
  // The count is shared across all units, so at most kFifosRead FIFOs per input get data reads.
  std::size_t fifosRead = 0;
  for (const IndexProbe& u : indexProbes(a.units)) {
    // fifoCount stays zero when the unit is refused, so the FIFO probes below then use an empty
    // table.
    std::uint32_t word4 = 0, word16 = 0, fifoCount = 0;
    auto serial = heap<std::uint32_t>(kWordPair);
    const std::int32_t status = DllQNGetFileUnitHeader(handle, u.index, &word4, serial.get(), &word16, &fifoCount);
    QM_FUZZ_CHECK(status == expectedStatus(u.valid, a.units));
    if (status == QN_STATUS_OK) {
      QM_FUZZ_CHECK(DllQNGetFileUnitHeader(handle, u.index, nullptr, nullptr, nullptr, nullptr) == QN_STATUS_OK);
      auto text = heap<char>(QN_SERIAL_TEXT_SIZE);
      DllQNSerialToString(serial.get(), text.get());
      // The serial text must be terminated within the published size.
      QM_FUZZ_CHECK(std::memchr(text.get(), '\0', QN_SERIAL_TEXT_SIZE) != nullptr);
      // With a null input or a null output, only the absence of a crash is tested.
      DllQNSerialToString(nullptr, text.get());
      DllQNSerialToString(serial.get(), nullptr);
    }
    for (const IndexProbe& f : indexProbes(fifoCount)) {
      std::uint32_t flags = 0, word8 = 0, interval = 0, word48 = 0, scans = 0, word52 = 0;
      std::int32_t s32 = 0, ms32 = 0, s40 = 0, ms40 = 0;
      const std::int32_t fifoStatus = DllQNGetFileFifoHeader(handle, u.index, f.index, &flags, &word8, &interval,
                                                             &word48, &scans, &s32, &ms32, &s40, &ms40, &word52);
      const bool valid = u.valid && f.valid;
      // FIFO headers report a bad index as QN_STATUS_BAD_ARGUMENT even when the unit has no FIFOs;
      // the table-absent status is not used here.
      QM_FUZZ_CHECK(fifoStatus == (valid ? QN_STATUS_OK : QN_STATUS_BAD_ARGUMENT));
      // Invalid FIFOs and those past the cap get no further reads, although their header status
      // was still checked.
      if (!valid || fifosRead == kFifosRead) continue;
      ++fifosRead;
      QM_FUZZ_CHECK(DllQNGetFileFifoHeader(handle, u.index, f.index, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr) == QN_STATUS_OK);
      std::size_t read = 0;
      for (const ChannelRef& c : channels) {
        // Only channels recorded in this unit and FIFO are read, and at most kChannelsReadPerFifo
        // of them.
        if (c.unit != static_cast<std::uint32_t>(u.index) || c.fifo != static_cast<std::uint32_t>(f.index)) continue;
        readFifoData(handle, u.index, f.index, scans, c.position, true);
        if (++read == kChannelsReadPerFifo) break;
      }
      // Positions not taken from the channel table: -1 must always be refused, and kInt32Max is
      // checked only where its window lies outside the scans.
      readFifoData(handle, u.index, f.index, scans, -1, false);
      readFifoData(handle, u.index, f.index, scans, kInt32Max, false);
    }
  }
}

// Splits the header's start and end times together with -1 and both 32-bit extremes into calendar
// fields.
void splitTimes(const Announced& a) {
  for (std::int32_t seconds : {a.startSeconds, a.endSeconds, -1, std::numeric_limits<std::int32_t>::min(), kInt32Max}) {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    DllQNtoDateTime(seconds, &year, &month, &day, &hour, &minute, &second);
    // A zero year is taken as no conversion, and only converted results are range-checked; seconds
    // up to 60 allow a leap second.
    if (year != 0) {
      QM_FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
                    minute >= 0 && minute <= 59 && second >= 0 && second <= 60);
    }
    // Null outputs must be accepted for every input.
    DllQNtoDateTime(seconds, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

// The order matters: the header supplies every count, and the channel table must be read before
// the units so that FIFO reads have real positions.
void readThroughExports(std::uint32_t handle) {
  const Announced a = readHeader(handle);
  readComment(handle, a.commentLength);
  readGroups(handle, a);
  readMarks(handle, a);
  readReferences(handle, a);
  const std::vector<ChannelRef> channels = readChannels(handle, a);
  readUnits(handle, a, channels);
  splitTimes(a);
}

// Every call here is refused except the comment read, which succeeds for a handle naming no file
// but must write nothing to the one-byte buffer.
void readWithDeadHandle(std::uint32_t handle) {
  auto one = heap<std::uint8_t>(1);
  one[0] = kUntouched;
  char* text = reinterpret_cast<char*>(one.get());
  QM_FUZZ_CHECK(DllQNGetFileHeader(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileComment(handle, 1, text) == QN_STATUS_OK);
  QM_FUZZ_CHECK(DllQNGetFileGroupName(handle, 0, text) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileGroupChInfo(handle, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileMarkData(handle, 0, nullptr, nullptr, nullptr, nullptr, text) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileRefFileNo(handle, 0, nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileChannelInfo(handle, 0, nullptr, nullptr, text, text, text, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileAlarmInfo(handle, 0, 0, nullptr, nullptr, nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileUnitHeader(handle, 0, nullptr, nullptr, nullptr, nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileFifoHeader(handle, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr) == QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileFifoShortData(handle, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                QN_STATUS_BAD_ARGUMENT);
  QM_FUZZ_CHECK(DllQNGetFileFifoLongData(handle, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                QN_STATUS_BAD_ARGUMENT);
  // The shared byte was handed to the comment, group name, mark and channel text outputs, so none
  // of them may have written.
  QM_FUZZ_CHECK(one[0] == kUntouched);
  DllQNCloseReadFile(&handle);  // a handle that names nothing closes nothing
}

}  // namespace qm::readers::qn::fuzz
