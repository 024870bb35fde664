// Opening and closing: what the open refuses, the CRC status, and handles
// that name no open file.
#include <gtest/gtest.h>

#include <functional>

#include "readers/vel/extended/include/DllVelExtFileAccess.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/standard/include/DllVelEventDisplayFile32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::Image;
using testsupport::VelBuiltFile;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;

void putBig(Image& image, std::size_t offset, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

class VelOpen : public testing::Test {
 protected:
  std::string write(const Image& image) {
    const auto path = dir_ / ("file" + std::to_string(++files_) + ".vds");
    testsupport::writeImage(path, image);
    return path.string();
  }

  testsupport::TempDir dir_;
  int files_ = 0;
};

// Each case builds a valid file, damages one header or channel field, and expects the front open
// and the matching inner open both to refuse it with VEL_STATUS_NOT_THIS_FORMAT.
TEST_F(VelOpen, RefusesAStructureOutsideTheFileOrTheRecord) {
  // The damage callback receives the built file as well as the image, so offsets can be taken
  // relative to its channel table and its record size.
  struct Case {
    const char* label;
    VelFileDescription recording;
    std::function<void(Image&, const VelBuiltFile&)> damage;
  };
  // A standard display recording relabelled as an event file; only the event math case uses it, to
  // show the same offset is judged differently by kind.
  auto event = test::standardDisplay();
  event.kind = VelFileKind::Event;
  const auto standard = test::standardDisplay();
  const auto extended = test::extendedFile(VelFileKind::Display);
  // Header fields: 84 channel count, 86 record size, 92 records kept, 96
  // oldest slot, 206 the extended directory's entry count. Channel
  // records: value offset at 14.
  const Case refused[] = {
      {"channel table past the end", standard, [](Image& i, auto&) { putBig(i, 84, 200, 2); }},
      {"negative channel count", standard, [](Image& i, auto&) { putBig(i, 84, 0xFFFF, 2); }},
      {"record size 0", standard, [](Image& i, auto&) { putBig(i, 86, 0, 2); }},
      {"negative record size", standard, [](Image& i, auto&) { putBig(i, 86, 0x8000, 2); }},
      {"records kept beyond 31 bits", standard, [](Image& i, auto&) { putBig(i, 92, 0x80000000, 4); }},
      {"oldest slot at the records kept", standard, [](Image& i, auto&) { putBig(i, 96, 10, 4); }},
      {"negative value offset", standard,
       [](Image& i, const VelBuiltFile& b) { putBig(i, b.channelsAt + 64 * 2 + 14, 0xFFFF, 2); }},
      {"display maximum past the record", standard,
       [](Image& i, const VelBuiltFile& b) {
         // The first channel record's value offset is set two bytes before the record end, which
         // the open must refuse for a display maximum.
         putBig(i, b.channelsAt + 14, static_cast<std::uint32_t>(b.recordSize - 2), 2);
       }},
      {"math pair past the record", standard,
       [](Image& i, const VelBuiltFile& b) {
         // Channel records are 64 bytes apart, so this is the second channel, the math channel; a
         // pair starting four bytes before the end is refused.
         putBig(i, b.channelsAt + 64 + 14, static_cast<std::uint32_t>(b.recordSize - 4), 2);
       }},
      {"event math value past the record", event,
       [](Image& i, const VelBuiltFile& b) {
         // Three bytes before the end is refused for an event math value.
         // AcceptsValuesThatEndExactlyAtTheRecordEnd accepts four bytes before the end, which
         // places the limit exactly there.
         putBig(i, b.channelsAt + 64 + 14, static_cast<std::uint32_t>(b.recordSize - 3), 2);
       }},
      {"extended directory past the end", extended, [](Image& i, auto&) { putBig(i, 206, 0xFFFF, 2); }},
      {"extended channel table past the end", extended, [](Image& i, auto&) { putBig(i, 84, 0x7FFF, 2); }},
      {"extended oldest slot past the ring", extended, [](Image& i, auto&) { putBig(i, 96, 0xFFFFFFFF, 4); }},
  };
  // Every case starts from a freshly built file, so damage from one case never carries into the
  // next.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    const VelBuiltFile built = testsupport::buildVelFile(c.recording);
    Image image = built.bytes;
    c.damage(image, built);
    const std::string path = write(image);
    // Preset to 99 so the test can tell whether the call wrote the handle at all.
    uint32_t handle = 99;
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllVelopenReadFile(path.c_str(), &handle));
    EXPECT_EQ(99u, handle);  // the front leaves its output as it was
    const bool isExtended = c.recording.layout == testsupport::VelLayoutKind::Extended;
    // Both inner opens have the same signature, so the conditional yields one function pointer for
    // the layout under test.
    const auto innerOpen = isExtended ? DllReadOpenVelExtChEventFile : DllReadOpenVelEventFile;
    // The same variable, still 99 after the front call, is passed here so the write of 0 below is
    // visible.
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, innerOpen(path.c_str(), &handle));
    EXPECT_EQ(0u, handle);  // an inner library writes 0
  }
}

// The event file's math value may occupy the last four bytes of a record.
TEST_F(VelOpen, AcceptsValuesThatEndExactlyAtTheRecordEnd) {
  auto event = test::standardDisplay();
  event.kind = VelFileKind::Event;
  const VelBuiltFile built = testsupport::buildVelFile(event);
  Image image = built.bytes;
  // With a record size of 20, for example, the offset becomes 16 and the value covers bytes 16 to
  // 19, ending exactly at the record end.
  putBig(image, built.channelsAt + 64 + 14, static_cast<std::uint32_t>(built.recordSize - 4), 2);
  uint32_t handle = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(write(image).c_str(), &handle));
  EXPECT_EQ(VEL_STATUS_OK, DllVelcloseReadFile(handle));
}

// Missing files, files with zero channels or zero records, and a null path are all refused. The
// inner opens write 0 into the handle, while the front open leaves it alone.
TEST_F(VelOpen, OpensReturnZeroOrOne) {
  auto noChannels = testsupport::buildVelFile(test::standardDisplay()).bytes;
  // The channel count at offset 84 is set to 0.
  putBig(noChannels, 84, 0, 2);
  auto noRecords = testsupport::buildVelFile(test::extendedFile(VelFileKind::Event)).bytes;
  // The records-kept count at offset 92 is set to 0 in an extended event file.
  putBig(noRecords, 92, 0, 4);
  // This path is never written, so the file does not exist.
  const std::string missing = (dir_ / "missing.vds").string();
  const std::string noChannelsPath = write(noChannels);
  const std::string noRecordsPath = write(noRecords);
  uint32_t handle = 99;
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllReadOpenVelEventFile(missing.c_str(), &handle));
  EXPECT_EQ(0u, handle);
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllReadOpenVelEventFile(noChannelsPath.c_str(), &handle));
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllReadOpenVelExtChEventFile(noRecordsPath.c_str(), &handle));
  // A null path is refused with the same status as a bad file.
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllReadOpenVelExtChEventFile(nullptr, &handle));
  handle = 99;
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllVelopenReadFile(missing.c_str(), &handle));
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllVelopenReadFile(noChannelsPath.c_str(), &handle));
  EXPECT_EQ(99u, handle);
}

// A CRC mismatch does not stop the open. For both layouts, flipping one byte anywhere still opens
// with OK, and the damage is reported only through crcStatus.
TEST_F(VelOpen, ACrcMismatchOpensAndShowsInTheCrcStatus) {
  for (const auto& recording : {test::standardDisplay(), test::extendedFile(VelFileKind::Event)}) {
    const VelBuiltFile built = testsupport::buildVelFile(recording);
    const struct {
      const char* label;
      Image image;
      int32_t crc;
    } cases[] = {
        {"intact", built.bytes, VEL_CRC_MATCH},
        {"header byte", testsupport::withFlippedByte(built.bytes, 20, 0x01), VEL_CRC_MISMATCH},
        {"header CRC word", testsupport::withFlippedByte(built.bytes, built.channelsAt - 1, 0x80),
         VEL_CRC_MISMATCH},
        {"channel byte", testsupport::withFlippedByte(built.bytes, built.channelsAt + 30, 0x01), VEL_CRC_MISMATCH},
        {"record byte", testsupport::withFlippedByte(built.bytes, built.dataAt + 1, 0x10), VEL_CRC_MISMATCH},
        {"body CRC word", testsupport::withFlippedByte(built.bytes, built.bytes.size() - 1, 0x01),
         VEL_CRC_MISMATCH},
    };
    // Each image is written to its own file and opened separately.
    for (const auto& c : cases) {
      // The serial in the trace tells which layout failed.
      SCOPED_TRACE(testing::Message() << recording.serial << ": " << c.label);
      uint32_t handle = 0;
      ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(write(c.image).c_str(), &handle));
      EXPECT_EQ(c.crc, test::info(handle).crcStatus);
      // The close result is not checked here; closing is covered by the handle test.
      DllVelcloseReadFile(handle);
    }
  }
}

// Closed handles, 0, all ones, and handles that belong to another library must all be answered as
// if no file were open.
TEST_F(VelOpen, ClosedStaleAndForeignHandlesAnswerLikeNoHandle) {
  const std::string standardPath = test::writeFile(dir_ / "s.vds", test::standardDisplay());
  const std::string extendedPath = test::writeFile(dir_ / "e.vds", test::extendedFile(VelFileKind::Display));
  // standard and extended come from the two inner libraries. front and other come from the front
  // library, and other stays open to the end.
  uint32_t standard = 0, extended = 0, front = 0, other = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllReadOpenVelEventFile(standardPath.c_str(), &standard));
  ASSERT_EQ(VEL_STATUS_OK, DllReadOpenVelExtChEventFile(extendedPath.c_str(), &extended));
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(standardPath.c_str(), &front));
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(extendedPath.c_str(), &other));
  EXPECT_EQ(VEL_STATUS_OK, DllReadCloseVelEventFile(standard));
  EXPECT_EQ(VEL_STATUS_OK, DllReadCloseVelExtChEventFile(extended));
  EXPECT_EQ(VEL_STATUS_OK, DllVelcloseReadFile(front));
  // Closing again, or closing what was never opened, is still 0.
  for (uint32_t h : {standard, 0u, 0xFFFFFFFFu}) {
    EXPECT_EQ(VEL_STATUS_OK, DllReadCloseVelEventFile(h));
    EXPECT_EQ(VEL_STATUS_OK, DllReadCloseVelExtChEventFile(h));
    EXPECT_EQ(VEL_STATUS_OK, DllVelcloseReadFile(h));
  }

  constexpr int32_t kUntouched = 0x5A5A5A5A;
  // other + 1 sits next to a live front handle; the loop shows it still answers as no file.
  for (uint32_t h : {standard, extended, front, 0u, other + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(h);
    // Sentinel values show whether a failing getter wrote its outputs.
    int32_t value = kUntouched, count = kUntouched;
    int16_t values[4] = {};
    // Every getter of the standard, extended and front libraries answers VEL_STATUS_NO_FILE for
    // these handles.
    EXPECT_EQ(VEL_STATUS_NO_FILE,
              DllGetInfoVelEventFile(h, &value, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(VEL_STATUS_NO_FILE, DllGetTimeVelExtChEventFile(h, 0, &value, nullptr));
    EXPECT_EQ(VEL_STATUS_NO_FILE, DllGetDataVelEventFile(h, 0, 0, 4, &value, nullptr, values, &count));
    EXPECT_EQ(VEL_STATUS_NO_FILE, DllGetGroupNumVelExtChEventFile(h, &value, &count));
    EXPECT_EQ(VEL_STATUS_NO_FILE, DllVelgetDataFile(h, 0, 0, 4, &value, nullptr, values, &count));
    EXPECT_EQ(VEL_STATUS_NO_FILE, DllVelgetTimesFile(h, 0, 4, &value, nullptr, &count));
    EXPECT_EQ(VEL_STATUS_NO_FILE, test::info(h).status);
    EXPECT_EQ(VEL_STATUS_NO_FILE, test::info2(h).status);
    EXPECT_EQ(VEL_STATUS_NO_FILE, test::alarm(h, 0).status);
    // The connection query reports such handles with -1.
    EXPECT_EQ(-1, test::connectOfHandle(h).result);
    // DllVelgetGroupNumFile is the exception: it returns OK yet writes neither output, and values
    // stays zeroed.
    EXPECT_EQ(VEL_STATUS_OK, DllVelgetGroupNumFile(h, &value, &count));
    EXPECT_EQ(kUntouched, value);
    EXPECT_EQ(kUntouched, count);
    EXPECT_EQ(0, values[0]);
  }
  // The handles of the other library still work.
  EXPECT_EQ(VEL_STATUS_OK, test::info(other).status);
  DllVelcloseReadFile(other);
}

// Two opens of the same path yield distinct handles, and closing the first leaves the second
// usable.
TEST_F(VelOpen, EachOpenIsItsOwnHandle) {
  const std::string path = test::writeFile(dir_ / "s.vds", test::standardDisplay());
  uint32_t first = 0, second = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &first));
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &second));
  EXPECT_NE(first, second);
  DllVelcloseReadFile(first);
  EXPECT_EQ(VEL_STATUS_OK, test::info(second).status);
  DllVelcloseReadFile(second);
}

}  // namespace
}  // namespace qm::readers::vel
