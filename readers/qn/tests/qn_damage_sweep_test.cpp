// Every truncation and many random byte flips of a small recording: the
// reader must neither read outside the image nor answer with a status the
// interface does not have.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/qn_time.h"
#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"

namespace qm::readers::qn {
namespace {

using testsupport::Image;

// Opening a damaged image may fail, but only with one of these statuses.
const std::set<int> kOpenStatuses = {QN_STATUS_OK, QN_STATUS_READ_ERROR, QN_STATUS_BAD_MAGIC,
                                     QN_STATUS_VERSION, QN_STATUS_FILE_TYPE};
// Every query on an image that opened must answer with one of these.
const std::set<int> kReadStatuses = {QN_STATUS_OK, QN_STATUS_READ_ERROR, QN_STATUS_TABLE_ABSENT,
                                     QN_STATUS_BAD_ARGUMENT, QN_STATUS_ALARMS_FULL};

// Opens the image and calls every query on every unit, FIFO and channel.
void exercise(const Image& image, const testing::Message& label) {
  SCOPED_TRACE(label);
  CDllQnFileAccess reader;
  const int opened = test::openImage(reader, image);
  // An unexpected open status is fatal, and it ends the sweep at the first such image.
  ASSERT_TRUE(kOpenStatuses.count(opened)) << opened;
  if (opened != QN_STATUS_OK) return;

  const auto check = [](int status) { EXPECT_TRUE(kReadStatuses.count(status)) << status; };
  const QnHeaderArea& h = reader.GetQnFileHeader();
  std::vector<char> comment(h.fixed.commentLength);
  reader.GetQnFileComment(comment.data(), comment.size());
  QNFileChannelR0102 channel{};
  QNFileMarkR0100 mark{};
  std::int64_t number = 0;
  check(reader.GetQnFileChannelInfo(0, channel));
  check(reader.GetQnFileMarkData(0, mark));
  check(reader.GetQnFileRefFileNo(0, number));
  QNTime start{1, 1}, end{2, 2};
  reader.GetRoundStartEndTime(start, end);
  reader.GetLastDataPCTime();
  reader.GetQNFileMaxFifoDataNum();

  constexpr int kMost = 16;
  std::int64_t pc[kMost];
  std::int32_t seconds[kMost], ms[kMost], values[kMost];
  std::uint16_t alarms[kMost];
  QNDllAlarmData occurrences[4];
  for (int u = 0; u < static_cast<int>(reader.units().size()); ++u) {
    for (int f = 0; f < static_cast<int>(reader.units()[u].fifos.size()); ++f) {
      // At most 16 scans, the length of every buffer below.
      const int n = std::min<int>(kMost, static_cast<int>(std::min<std::uint32_t>(reader.units()[u].fifos[f].scanCount(), kMost)));
      check(reader.GetQnFileFifoPCTime(u, f, pc, n));
      for (const auto& c : h.channels) {
        // Only the low 16 bits of the stored position are passed as the channel position.
        const int position = static_cast<int>(c.position & 0xFFFF);
        for (int size : {kShortSlotSize, kFloatSlotSize}) {
          check(reader.GetQnFileFifoData(u, f, position, {pc, seconds, ms, alarms, values}, n, size, 0));
          // Reads one scan by index when the FIFO has any scans.
          check(reader.GetQnCfFileFifoScanDataByIndex(u, f, position, {pc, seconds, ms, alarms, values},
                                                      n > 0 ? 1 : 0, size, 0, 1, 0));
        }
        int count = 0;
        // Capacity 4 matches the occurrences array.
        check(reader.GetQnFileChAlarmData(u, f, position, 1, kShortSlotSize, 4, c.alarms, occurrences,
                                          count, 4));
        std::int16_t shorts[kMost];
        const QNDllChReadBuffer buffers[] = {{kShortSlotSize, alarms, shorts}};
        check(reader.GetQnFileFifoData(u, f, position, n, buffers));
      }
    }
  }
}

Image sweepImage(testsupport::Order order) {
  auto recording = test::sampleRecording(order);
  // A comment length of 8 with a 5-character comment, plus one group, so the damage also lands in
  // the comment and the group table.
  recording.commentLength = 8;
  recording.comment = "sweep";
  recording.groups.resize(1);
  return testsupport::buildQnFile(recording).bytes;
}

TEST(QnDamageSweep, EveryTruncation) {
  for (auto order : {testsupport::Order::Little, testsupport::Order::Big}) {
    const Image image = sweepImage(order);
    // Every prefix, from empty up to one byte short of the whole image.
    for (std::size_t length = 0; length < image.size(); ++length) {
      exercise(testsupport::truncatedAt(image, length), testing::Message() << "truncated at " << length);
      // Stops after the first fatal failure instead of repeating it for every later length.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(QnDamageSweep, RandomByteFlips) {
  // A fixed seed gives the same offsets on each run, and each label lists them.
  std::mt19937 random(20240611);
  for (auto order : {testsupport::Order::Little, testsupport::Order::Big}) {
    const Image image = sweepImage(order);
    std::uniform_int_distribution<std::size_t> at(0, image.size() - 1);
    // The mask is never 0.
    std::uniform_int_distribution<int> mask(1, 255);
    for (int round = 0; round < 1500; ++round) {
      Image damaged = image;
      // Rounds cycle through 1 to 4 flips each.
      const int flips = 1 + round % 4;
      testing::Message label;
      label << "flips";
      for (int i = 0; i < flips; ++i) {
        const std::size_t offset = at(random);
        damaged = testsupport::withFlippedByte(std::move(damaged), offset, static_cast<std::uint8_t>(mask(random)));
        label << ' ' << offset;
      }
      exercise(damaged, label);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qm::readers::qn
