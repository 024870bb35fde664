// Fuzzes the QN writer: a header area of fuzzed bytes, length and byte order,
// then units and FIFOs with fuzzed block sizes, headers, times and value
// columns, written into a memory file. A file whose every write succeeded is
// read back; when its sizes were made to fit, the reader must find exactly
// what was written. The time arithmetic runs on the same input.
//
// Input: a 2-byte little-endian length, that many bytes of header area (host
// order), then the bytes every other argument is taken from.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "readers/qn/fuzz/qn_export_reads.h"
#include "readers/qn/fuzz/qn_time_fuzz.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/qn_file_writer.h"
#include "readers/qn/qn_header_area.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

namespace qm::readers::qn::fuzz {
namespace {

constexpr std::size_t kAreaLengthBytes = 2;
constexpr std::size_t kByteOrderAt = offsetof(QnFixedHeader, byteOrder);
constexpr std::uint32_t kUnitsWritten = 3;
constexpr std::uint32_t kScansWritten = 16;
constexpr std::uint32_t kColumnsWritten = 3;
constexpr int kLargestOddSlot = 8;  // fuzzed slot sizes range over -1..this

struct WrittenFifo {
  std::uint32_t blockSize = 0;
  QNFileFifoHeaderR0102 header{};
  std::uint32_t scans = 0;
  bool withPcTimes = false;
  bool withTimes = false;
  std::vector<std::int64_t> pcTimes;
  std::vector<QNTime> times;
  std::vector<int> slotSizes;
  std::vector<std::vector<std::uint8_t>> columns;  // scans x slot size bytes each, host order
};

struct WrittenUnit {
  std::uint32_t blockSize = 0;
  QNFileUnitHeaderR0100 header{};
  std::vector<WrittenFifo> fifos;
};

template <typename Record>
Record fuzzedRecord(FuzzedDataProvider& input) {
  Record record{};
  input.ConsumeData(&record, sizeof(record));
  return record;
}

// A FIFO in the channel-wise layout the writer writes. `fitting` makes its
// sizes and header agree with its contents; otherwise they are fuzzed.
WrittenFifo makeFifo(FuzzedDataProvider& input, bool fitting) {
  WrittenFifo f;
  f.scans = input.ConsumeIntegralInRange<std::uint32_t>(0, kScansWritten);
  f.withPcTimes = input.ConsumeBool();
  f.withTimes = input.ConsumeBool();
  if (f.withPcTimes) {
    for (std::uint32_t i = 0; i < f.scans; ++i) f.pcTimes.push_back(input.ConsumeIntegral<std::int64_t>());
  }
  if (f.withTimes) {
    for (std::uint32_t i = 0; i < f.scans; ++i) {
      f.times.push_back({input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>()});
    }
  }
  const std::uint32_t columns = input.ConsumeIntegralInRange<std::uint32_t>(0, kColumnsWritten);
  std::uint64_t dataSize = f.scans * kTimeSize * ((f.withPcTimes ? 1 : 0) + (f.withTimes ? 1 : 0));
  for (std::uint32_t c = 0; c < columns; ++c) {
    const int slotSize = fitting ? (input.ConsumeBool() ? kShortSlotSize : kFloatSlotSize)
                                 : input.ConsumeIntegralInRange(-1, kLargestOddSlot);
    const std::size_t bytes = f.scans * static_cast<std::size_t>(std::max(slotSize, 0));
    std::vector<std::uint8_t> column = input.ConsumeBytes<std::uint8_t>(bytes);
    column.resize(bytes);
    f.slotSizes.push_back(slotSize);
    f.columns.push_back(std::move(column));
    dataSize += bytes;
  }
  if (!fitting) {
    f.blockSize = input.ConsumeIntegral<std::uint32_t>();
    f.header = fuzzedRecord<QNFileFifoHeaderR0102>(input);
    return f;
  }
  f.blockSize = static_cast<std::uint32_t>(kBlockSizeWord + sizeof(QNFileFifoHeaderR0102) + dataSize);
  f.header = fuzzedRecord<QNFileFifoHeaderR0102>(input);
  f.header.headerLength = sizeof(QNFileFifoHeaderR0102);
  f.header.flags = (f.withPcTimes ? kFifoPcTimes : 0) | (f.withTimes ? kFifoQnTimes : 0);
  // A first scan number far from the ends of its range, so the last one is not -1 either.
  f.header.firstScanNumber = input.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 40);
  f.header.lastScanNumber = f.header.firstScanNumber + f.scans - 1;
  if (f.scans == 0) f.header.firstScanNumber = f.header.lastScanNumber = -1;
  return f;
}

WrittenUnit makeUnit(FuzzedDataProvider& input, bool fitting) {
  WrittenUnit u;
  const std::uint32_t fifos = input.ConsumeIntegralInRange<std::uint32_t>(0, kMaxFifosPerUnit);
  std::uint64_t size = kBlockSizeWord + sizeof(QNFileUnitHeaderR0100);
  for (std::uint32_t f = 0; f < fifos; ++f) {
    u.fifos.push_back(makeFifo(input, fitting));
    size += u.fifos.back().blockSize;
  }
  u.header = fuzzedRecord<QNFileUnitHeaderR0100>(input);
  if (fitting) {
    u.blockSize = static_cast<std::uint32_t>(size);
    u.header.headerLength = sizeof(QNFileUnitHeaderR0100);
    u.header.fifoCount = fifos;
  } else {
    u.blockSize = input.ConsumeIntegral<std::uint32_t>();
  }
  return u;
}

// A member's result: 0 with no error, or 5 with the reason.
bool succeeded(int status, std::int32_t error) {
  QM_FUZZ_CHECK(status == QN_STATUS_OK || status == QN_STATUS_WRITE_ERROR);
  QM_FUZZ_CHECK((status == QN_STATUS_OK) == (error == 0));
  return status == QN_STATUS_OK;
}

bool writeUnits(QnFileWriter& writer, const std::vector<WrittenUnit>& units) {
  bool ok = true;
  std::int32_t error = -1;
  for (const WrittenUnit& u : units) {
    ok &= succeeded(writer.EditWriteQnFileUnitDataSizeHeader(u.blockSize, u.header, error), error);
    for (const WrittenFifo& f : u.fifos) {
      ok &= succeeded(writer.EditWriteQnFileFifoDataSizeHeader(f.blockSize, f.header, error), error);
      ok &= succeeded(writer.EditWriteQnFileFifoPCQNTimeData(f.scans, f.withPcTimes ? f.pcTimes.data() : nullptr,
                                                             f.withTimes ? f.times.data() : nullptr, error),
                      error);
      for (std::size_t c = 0; c < f.columns.size(); ++c) {
        const int status = writer.EditWriteQnFileFifoChannelData(f.scans, f.slotSizes[c], f.columns[c].data(), error);
        ok &= succeeded(status, error);
        if (f.slotSizes[c] < 0) QM_FUZZ_CHECK(status == QN_STATUS_WRITE_ERROR);
      }
    }
  }
  return ok;
}

struct TableChannel {
  std::uint32_t position;
  int slotSize;
};

// The channels the header area gives a FIFO, in position order.
std::vector<TableChannel> tableChannels(const QnHeaderArea& header, std::size_t unit, std::size_t fifo) {
  std::vector<TableChannel> found;
  for (const auto& c : header.channels) {
    if (c.unitIndex == unit && c.fifoIndex == fifo) {
      found.push_back({c.position, static_cast<int>(kAlarmWordSize + (c.valueWord & kValueWidthMask))});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  return found;
}

bool sameLayout(const std::vector<TableChannel>& table, const WrittenFifo& f) {
  if (table.size() != f.columns.size()) return false;
  for (std::size_t c = 0; c < table.size(); ++c) {
    if (table[c].slotSize != f.slotSizes[c] || (c > 0 && table[c].position == table[c - 1].position)) return false;
  }
  return true;
}

// The class names positions as int: larger ones cannot be asked for.
bool askable(const TableChannel& c) { return c.position <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()); }

// The times, and each column whose channel the header area describes, as written.
void checkFifoContents(const CDllQnFileAccess& reader, int u, int f, const WrittenFifo& written) {
  const auto table = tableChannels(reader.GetQnFileHeader(), static_cast<std::size_t>(u), static_cast<std::size_t>(f));
  const int n = static_cast<int>(written.scans);
  std::vector<std::int64_t> pcTimes(written.scans);
  QM_FUZZ_CHECK(reader.GetQnFileFifoPCTime(u, f, pcTimes.data(), n) == QN_STATUS_OK);
  if (written.withPcTimes) QM_FUZZ_CHECK(pcTimes == written.pcTimes);

  // The times of the scans come with any channel of the FIFO.
  const auto any = std::find_if(table.begin(), table.end(), askable);
  if (any == table.end()) return;
  std::vector<std::int32_t> seconds(written.scans), milliseconds(written.scans);
  const ScanColumns timeColumns{nullptr, seconds.data(), milliseconds.data(), nullptr, nullptr};
  QM_FUZZ_CHECK(reader.GetQnFileFifoData(u, f, static_cast<int>(any->position), timeColumns, n, kShortSlotSize, 0) ==
                QN_STATUS_OK);
  if (written.withTimes) {
    for (std::uint32_t i = 0; i < written.scans; ++i) {
      QM_FUZZ_CHECK(seconds[i] == written.times[i].seconds && milliseconds[i] == written.times[i].milliseconds);
    }
  }

  if (!sameLayout(table, written)) return;
  for (std::size_t c = 0; c < table.size(); ++c) {
    if (!askable(table[c])) continue;
    const int slotSize = table[c].slotSize;
    std::vector<std::uint16_t> alarmWords(written.scans);
    std::vector<std::uint8_t> values(written.scans * (slotSize - kAlarmWordSize));
    const ScanColumns slots{nullptr, nullptr, nullptr, alarmWords.data(), values.data()};
    QM_FUZZ_CHECK(reader.GetQnFileFifoData(u, f, static_cast<int>(table[c].position), slots, n, slotSize, 0) ==
                  QN_STATUS_OK);
    for (std::uint32_t i = 0; i < written.scans; ++i) {
      const std::uint8_t* slot = written.columns[c].data() + std::size_t{i} * static_cast<std::size_t>(slotSize);
      std::uint16_t alarmWord = 0;
      std::memcpy(&alarmWord, slot, kAlarmWordSize);
      QM_FUZZ_CHECK(alarmWords[i] == alarmWord);
      const std::size_t valueSize = static_cast<std::size_t>(slotSize) - kAlarmWordSize;
      QM_FUZZ_CHECK(std::memcmp(values.data() + i * valueSize, slot + kAlarmWordSize, valueSize) == 0);
    }
  }
}

// A written file read back. When its sizes fit and the reader sees the units
// written, every header, time and described column is found as written.
void readBack(const std::string& path, const std::vector<WrittenUnit>& units, bool fitting) {
  CDllQnFileAccess reader;
  if (reader.openReadFileInfo(path) != QN_STATUS_OK) return;
  const bool exact = fitting && reader.GetQnFileHeader().unitCount == units.size();
  if (exact) QM_FUZZ_CHECK(reader.units().size() == units.size());
  for (std::size_t u = 0; u < reader.units().size(); ++u) {
    const auto& fifos = reader.units()[u].fifos;
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      const auto scans = static_cast<int>(std::min<std::uint32_t>(fifos[f].scanCount(), kScansPerRead));
      std::vector<std::int64_t> pcTimes(static_cast<std::size_t>(scans));
      const int status = reader.GetQnFileFifoPCTime(static_cast<int>(u), static_cast<int>(f), pcTimes.data(), scans);
      QM_FUZZ_CHECK(status == QN_STATUS_OK || status == QN_STATUS_READ_ERROR);
    }
    if (!exact) continue;
    const WrittenUnit& written = units[u];
    QM_FUZZ_CHECK(reader.units()[u].blockSize == written.blockSize);
    QM_FUZZ_CHECK(std::memcmp(&reader.units()[u].header, &written.header, sizeof(written.header)) == 0);
    QM_FUZZ_CHECK(fifos.size() == written.fifos.size());
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      QM_FUZZ_CHECK(std::memcmp(&fifos[f].header(), &written.fifos[f].header, sizeof(QNFileFifoHeaderR0102)) == 0);
      QM_FUZZ_CHECK(fifos[f].scanCount() == written.fifos[f].scans);
      checkFifoContents(reader, static_cast<int>(u), static_cast<int>(f), written.fifos[f]);
    }
  }
}

void fuzzWriter(std::vector<std::uint8_t> area, FuzzedDataProvider& input, const testsupport::MemoryFile& file) {
  std::int32_t error = 0;
  QnFileWriter writer;
  // Nothing is written before a file is open.
  QM_FUZZ_CHECK(!succeeded(writer.EditWriteQnFileUnitDataSizeHeader(0, {}, error), error));

  QM_FUZZ_CHECK(succeeded(writer.OpenForWrite(file.path(), error), error));
  if (area.size() > kByteOrderAt) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0: area[kByteOrderAt] = 0; break;  // big-endian file
      case 1: area[kByteOrderAt] = 1; break;
      default: break;  // as the input has it
    }
  }
  bool ok = succeeded(writer.EditWriteQnFileHeader(area, error), error);

  // Fitting sizes need as many units as the area announces.
  std::vector<std::uint8_t> walked = area;
  const auto layout = walkHeaderArea(walked, Conversion::None);
  const bool fitting = ok && layout && layout->unitCount <= kUnitsWritten && input.ConsumeBool();
  const std::uint32_t unitCount =
      fitting ? layout->unitCount : input.ConsumeIntegralInRange<std::uint32_t>(0, kUnitsWritten);
  std::vector<WrittenUnit> units;
  for (std::uint32_t u = 0; u < unitCount; ++u) units.push_back(makeUnit(input, fitting));
  ok &= writeUnits(writer, units);
  writer.close();
  if (ok) readBack(file.path(), units, fitting);
}

}  // namespace
}  // namespace qm::readers::qn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::readers::qn::fuzz;
  static qm::testsupport::MemoryFile file;
  if (size < kAreaLengthBytes) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - kAreaLengthBytes);
  const std::uint8_t* area = data + kAreaLengthBytes;
  FuzzedDataProvider input(area + length, size - kAreaLengthBytes - length);
  fuzzTimeArithmetic(input);
  fuzzWriter({area, area + length}, input, file);
  return 0;
}
