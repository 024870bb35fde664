// Every truncation and many random byte flips of a standard and an
// extended-channel file, read through the front library with every query:
// nothing may be read outside the file, and every answer is one the
// interface has.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::Image;

// Every answer DllVelgetTypeFile may give for a damaged file: a file type or a refusal status.
// Anything else fails the sweep.
const std::set<int32_t> kTypeResults = {
    VEL_TYPE_STANDARD_EVENT,    VEL_TYPE_STANDARD_DISPLAY, VEL_TYPE_EXTENDED_EVENT, VEL_TYPE_EXTENDED_DISPLAY,
    VEL_STATUS_NOT_THIS_FORMAT, VEL_STATUS_CANNOT_OPEN,    VEL_STATUS_SHORT_HEADER, VEL_STATUS_UNSUPPORTED,
    VEL_STATUS_NO_CHANNELS,     VEL_STATUS_NO_RECORDS,     VEL_STATUS_YEAR_REFUSED};
// Only the two standard types or not-this-format pass, so connect info on the extended-channel
// fixture must answer not-this-format.
const std::set<int32_t> kConnectResults = {VEL_TYPE_STANDARD_EVENT, VEL_TYPE_STANDARD_DISPLAY,
                                           VEL_STATUS_NOT_THIS_FORMAT};
// Queries on an opened damaged file may only succeed or report a read error; any other status
// fails the sweep.
const std::set<int32_t> kQueryResults = {VEL_STATUS_OK, VEL_STATUS_READ_ERROR};

// Capping every run at this size keeps the fixed arrays in exercise large enough, whatever record
// count a damaged header claims.
constexpr int32_t kMost = 40;  // records read per run; the buffers hold this many

// Opens the file and calls every query on every channel, column, message,
// alarm, group and place.
void exercise(const std::string& path, const testing::Message& label) {
  // Every failure then carries the truncation length or the flipped offsets that produced it.
  SCOPED_TRACE(label);
  ASSERT_TRUE(kTypeResults.count(DllVelgetTypeFile(path.c_str())));
  ASSERT_TRUE(kConnectResults.count(test::connectOfPath(path).result));
  uint32_t handle = 0;
  const int32_t opened = DllVelopenReadFile(path.c_str(), &handle);
  // Damage may make open refuse the file, but only with not-this-format; only an opened file goes
  // on to the queries.
  ASSERT_TRUE(opened == VEL_STATUS_OK || opened == VEL_STATUS_NOT_THIS_FORMAT) << opened;
  if (opened != VEL_STATUS_OK) return;

  const auto check = [](int32_t status) { EXPECT_TRUE(kQueryResults.count(status)) << status; };
  const test::Info info = test::info(handle);
  check(info.status);
  check(test::info2(handle).status);
  EXPECT_TRUE(kConnectResults.count(test::connectOfHandle(handle).result));
  // A damaged header may report a negative external count, so it is clamped to zero before being
  // added.
  const int32_t channels = info.measuring + info.math + std::max(info.external, 0);
  const int32_t records = std::min(info.records, kMost);
  int32_t first = 0, eighths = 0, count = 0;
  int32_t values[kMost], seconds[kMost], fractions[kMost], types[4];
  uint8_t bits[kMost];
  double doubles[4];
  // Runs from one below the first channel to one past the last, so both out-of-range sides are
  // probed.
  for (int32_t c = -1; c <= channels; ++c) {
    check(test::channel(handle, c).status);
    check(DllVelgetChAlarmInfoFile(handle, c, &count, types, &first, doubles));
    check(DllVelgetAlarmFile(handle, c, 0, records, bits, &count));
    EXPECT_LE(count, records);
  }
  // Twice the channel count covers the two columns per channel of a display file, plus one beyond.
  for (int32_t column = -1; column <= 2 * channels; ++column) {
    check(DllVelgetDataFile(handle, column, 0, records, &first, &eighths, values, &count));
    EXPECT_LE(count, records);
    // Asks for kMost records from the last one; a run stops at the newest record, so at most one
    // value may come back.
    check(DllVelgetDataFile(handle, column, info.records - 1, kMost, &first, &eighths, values, &count));
    EXPECT_LE(count, 1);
  }
  check(DllVelgetTimesFile(handle, 0, records, seconds, fractions, &count));
  check(DllVelgetTimeFile(handle, info.records - 1, &first, &eighths));
  // The same variable takes three outputs because only the status is checked.
  check(DllVelgetBlockInfoFile(handle, 0, &first, &eighths, &count, &count, &count));
  // The inclusive bound also probes one message past the count, and the alarm loop below does the
  // same.
  for (int32_t m = 0; m <= std::min(info.messageCount, kMost); ++m) check(test::message(handle, m).status);
  for (int32_t a = 0; a <= std::min(info.alarmCount, kMost); ++a) check(test::alarm(handle, a).status);
  int32_t groups = 0, places = 0;
  check(DllVelgetGroupNumFile(handle, &groups, &places));
  for (int32_t g = 0; g <= groups; ++g) {
    check(test::group(handle, g).status);
    for (int32_t p = 0; p < places; ++p) check(test::groupPlace(handle, g, p).status);
  }
  EXPECT_EQ(VEL_STATUS_OK, DllVelcloseReadFile(handle));
}

std::vector<Image> fixtures() {
  return {testsupport::buildVelFile(test::standardDisplay()).bytes,
          testsupport::buildVelFile(test::extendedFile(testsupport::VelFileKind::Event)).bytes};
}

TEST(VelDamageSweep, EveryTruncation) {
  testsupport::TempDir dir;
  const std::string path = (dir / "cut.vds").string();
  for (const Image& image : fixtures()) {
    // The inclusive range covers the empty file and the whole, undamaged image.
    for (std::size_t length = 0; length <= image.size(); ++length) {
      testsupport::writeImage(path, testsupport::truncatedAt(image, length));
      exercise(path, testing::Message() << "truncated at " << length << " of " << image.size());
      // Stops at the first fatal failure so one fault does not repeat for thousands of lengths.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(VelDamageSweep, RandomByteFlips) {
  testsupport::TempDir dir;
  const std::string path = (dir / "flipped.vds").string();
  // A fixed seed makes every run flip the same offsets, and the label records them for
  // reproduction.
  std::mt19937 random(20240301);
  for (const Image& image : fixtures()) {
    std::uniform_int_distribution<std::size_t> at(0, image.size() - 1);
    // A mask of zero would leave the byte unchanged, so the range starts at 1.
    std::uniform_int_distribution<int> mask(1, 255);
    for (int round = 0; round < 1500; ++round) {
      Image damaged = image;
      testing::Message label;
      label << "flips";
      // Rounds cycle through 1, 2, 3 and 4 flips per image.
      for (int i = 0; i < 1 + round % 4; ++i) {
        const std::size_t offset = at(random);
        damaged =
            testsupport::withFlippedByte(std::move(damaged), offset, static_cast<std::uint8_t>(mask(random)));
        label << ' ' << offset;
      }
      testsupport::writeImage(path, damaged);
      exercise(path, label);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qm::readers::vel
