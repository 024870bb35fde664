// A QN recording of several read blocks, a ring that wraps, marks and a
// channel list out of file order, converted to CSV and to a worksheet and
// compared byte for byte with reference outputs. Only the "Software" row
// may differ: it carries the program's version.
//
// QM_UPDATE_GOLDEN=1 writes the references anew from the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/qn/qn_converter.h"
#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/reference_files.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::referenceFile;
using testing::withoutSoftwareLine;

// Scan i lies i / 10 seconds and (i % 10) * 100 ms after this start.
constexpr std::int32_t kStartSeconds = 1716555909;  // 2024-05-24 13:05:09 UTC
constexpr std::uint32_t kScans = 9000;              // more than two of the binding's read blocks
// The ring has 9500 slots with the oldest scan at slot 7000. Scans 0 to 2499 fill slots 7000 to
// 9499, and scans 2500 to 8999 wrap into slots 0 to 6499.
constexpr std::uint32_t kRingSlots = 9500;
constexpr std::uint32_t kRingStart = 7000;  // the oldest scan: the ring wraps after 2500 scans
// Record type of the LABEL cells that labelRow and labelText read.
constexpr std::uint32_t kBiffLabel = 0x0004;

// Five channels of every value kind in one scan-wise FIFO, 100 ms apart.
testsupport::QnFileDescription recording() {
  testsupport::QnFileDescription file;
  // A comment holding quotes, a comma and a semicolon, the list separator this test sets.
  file.comment = "Golden run; \"quoted\", comma";
  // The end is kScans / 10 = 900 seconds after the start.
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + int(kScans / 10), 0};
  const auto channel = [](std::string tag, std::string name, std::string unit, int width, bool isFloat,
                          std::uint32_t number, std::uint32_t decimals) {
    testsupport::QnChannelDescription c{.tag = std::move(tag), .name = std::move(name), .unit = std::move(unit),
                                        .width = width, .isFloat = isFloat};
    c.word4 = number;
    c.word76 = decimals;
    c.position = number;
    // Every channel gets the same two scale values, given as the bit patterns of the doubles -10.5
    // and 250.0.
    c.scale = {std::bit_cast<std::uint64_t>(-10.5), std::bit_cast<std::uint64_t>(250.0)};
    return c;
  };
  // Number, word4 and position are all 0 to 4. The widths and float flags give two-byte, four-byte
  // and float channels.
  file.channels = {channel("TI101", "Oven", "degC", 2, false, 0, 1), channel("", "Pressure", "bar", 4, false, 1, 3),
                   channel("FI7", "Flow", "l/min", 4, true, 2, 0), channel("CNT", "Counter", "", 2, false, 3, 0),
                   channel("LVL", "Level; tank", "%", 4, false, 4, 2)};
  file.groups = {{"Line 1", {}}, {"Line 2", {}}};
  file.marks = {{.kind = 1, .word2 = 1, .word4 = 255, .message = "Start"},
                {.kind = 0x8000, .word2 = 2, .word4 = 128, .message = "Trigger"},
                {.kind = 4, .word2 = 3, .word4 = 7, .message = "Flag, set"}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 100;
  fifo.ringSlots = kRingSlots;
  fifo.ringStart = kRingStart;
  for (std::uint32_t i = 0; i < kScans; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kStartSeconds + static_cast<std::int32_t>(i / 10);
    scan.milliseconds = static_cast<std::int32_t>(i % 10) * 100;
    // Alarm bits for the first and last channels change every 500 scans, cycling through 0 to 3.
    const auto alarm = static_cast<std::uint16_t>((i / 500) % 4);
    // i % 700 - 350 gives signed values -350 to 349, kept as unsigned bits; the last channel holds
    // -i the same way.
    scan.slots = {{alarm, static_cast<std::uint32_t>(static_cast<std::int32_t>(i % 700) - 350)},
                  {0, i * 37 + 1},
                  {0, std::bit_cast<std::uint32_t>(0.125f * float(i % 1000) - 3.0f)},
                  {0, i % 65536},
                  {alarm, static_cast<std::uint32_t>(-static_cast<std::int32_t>(i))}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.serialNumber = 0x4142434445464748, .fifos = {fifo}}};
  return file;
}

struct BiffRecord {
  std::uint32_t type;
  std::string_view bytes;  // header and body
  std::string_view body;
};

// Splits the stream into records, each a little-endian 2-byte type and 2-byte length followed by
// the body. A length running past the end is cut at the end of the text, and a tail of fewer than
// 4 bytes is dropped.
std::vector<BiffRecord> biffRecords(const std::string& xls) {
  std::vector<BiffRecord> records;
  std::size_t at = 0;
  while (at + 4 <= xls.size()) {
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(xls[i])); };
    const std::size_t end = std::min(xls.size(), at + 4 + (byte(at + 2) | byte(at + 3) << 8));
    const std::string_view bytes(xls.data() + at, end - at);
    records.push_back({byte(at) | byte(at + 1) << 8, bytes, bytes.substr(4)});
    at = end;
  }
  return records;
}

// A LABEL cell: row (2 bytes), column (2), attributes (3), length (1), text.
std::string_view labelRow(const BiffRecord& r) { return r.body.substr(0, 2); }
// The text starts after the 8 bytes of row, column, attributes and length; a shorter body gives an
// empty text.
std::string_view labelText(const BiffRecord& r) { return r.body.size() > 8 ? r.body.substr(8) : std::string_view(); }

// The BIFF records of a worksheet without the cells of the Software row.
std::string withoutSoftwareCells(const std::string& xls) {
  // The first pass finds the row of the "Software" label, and the second drops every LABEL on that
  // row, so the version cell and its neighbours are not compared.
  const std::vector<BiffRecord> records = biffRecords(xls);
  std::string_view softwareRow;
  for (const auto& r : records) {
    if (r.type == kBiffLabel && labelText(r) == "Software") softwareRow = labelRow(r);
  }
  std::string out;
  for (const auto& r : records) {
    if (!(r.type == kBiffLabel && labelRow(r) == softwareRow)) out += r.bytes;
  }
  return out;
}

class QNGolden : public ::testing::Test {
 protected:
  QNGolden() {
    // Semicolon lists and comma decimals, the other way round from the converter test, so the
    // references hold regional number text.
    engine.setSeparators(";", ",", ",", ".");
    auto& options = engine.program().options;
    // Channels 4, 2, 5 and 1 out of file order, with channel 3 left out.
    options.Channels = "4|2|5|1";
    options.channellist = {"4", "2", "5", "1"};
    options.messageinclusive = true;
    testsupport::writeImage(source, testsupport::buildQnFile(recording()).bytes);
  }

  std::string convert(double targetformat, const char* extension) {
    engine.program().options.targetformat = targetformat;
    EXPECT_EQ(0, fkt_QNconvertCSVXLS(*engine, source.string(), target.string(), false));
    return testing::fileText(fs::path(target).concat(extension));
  }

  void compare(const std::string& actual, const std::string& name, std::string (*withoutSoftware)(const std::string&)) {
    // With QM_UPDATE_GOLDEN set, the output becomes the new reference and nothing is checked.
    if (std::getenv("QM_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(referenceFile(name), std::ios::binary) << actual;
      return;
    }
    const std::string expected = testing::fileText(referenceFile(name));
    // A missing or empty reference fails at once instead of being compared.
    ASSERT_FALSE(expected.empty()) << referenceFile(name);
    // Not EXPECT_EQ: a difference of megabytes would flood the log.
    const std::string a = withoutSoftware(expected);
    const std::string b = withoutSoftware(actual);
    // std::mismatch over both full ranges also catches a length difference. The message shows 60
    // bytes from the first differing byte on each side.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(mismatch.first == a.end() && mismatch.second == b.end())
        << name << " differs from byte " << (mismatch.first - a.begin()) << ": expected \""
        << a.substr(static_cast<std::size_t>(mismatch.first - a.begin()), 60) << "\", written \""
        << b.substr(static_cast<std::size_t>(mismatch.second - b.begin()), 60) << "\"";
  }

  testing::EngineTestContext engine;
  fs::path source = engine.folder() / "golden.qnd";
  fs::path target = engine.folder() / "golden";
};

TEST_F(QNGolden, CsvIsTheReference) { compare(convert(kOutputCsv, ".tmp"), "qn_golden.csv", withoutSoftwareLine); }

TEST_F(QNGolden, WorksheetIsTheReference) {
  compare(convert(kOutputWorksheet, ".tmp"), "qn_golden.xls", withoutSoftwareCells);
}

}  // namespace
}  // namespace qm::engine
