/*
 * Runs every query a parsed image answers, on a few probe indexes of each table and column, and
 * checks only answers that must hold for any image. Failed checks are folded into one flag rather
 * than stopping, so a single pass exercises every query. Tables are probed from the counts the
 * basic information reports. Groups are probed one past their count, and the data queries walk
 * every column against every kept record. The caller must parse the image before passing it in.
 */
#include "readers/dataimage/tests/data_image_query_walk.h"

#include <vector>

#include "testsupport/fuzz_check.h"

namespace qm::readers::dataimage::test {
namespace {

using testsupport::indexProbes;

// The only statuses a block query may give: found, block absent or index outside it, or channel
// outside the table.
bool queryStatus(int s) { return s == kImageOk || s == kImageNoRecord || s == kImageNoChannel; }

// Run length asked of every data query; the output buffers below hold exactly this many entries,
// so a returned count above it means a write past them.
constexpr std::int32_t kRun = 8;

}  // namespace

bool walkEveryQuery(const CDataImageParser& p) {
  bool allowed = true;
  // The query is evaluated as the argument before the lambda runs, so later queries still run
  // after a failure; only the flag stays false.
  auto check = [&](bool ok) { allowed = allowed && ok; };
  ConnectInfo connect;
  BasicInfo basic;
  LostCounts lost;
  BatchInfo batch;
  // These three answers come from the header and must succeed on any parsed image; the batch block
  // may be missing, so its query only needs an allowed status.
  check(p.getCnctInfo(connect) == kImageOk);
  check(p.getBasicInfo(basic) == kImageOk);
  check(p.getLostCounts(lost) == kImageOk);
  check(queryStatus(p.getBatchInfo(batch)));

  const std::int64_t channels = p.channelCount();
  for (const auto& i : indexProbes(channels)) {
    ChannelInfo channel;
    ChannelAlarmInfo alarms;
    // The probe's valid flag fixes the one answer allowed: kImageOk inside the channel table,
    // kImageNoChannel outside it.
    check(p.getChDataInfo(i.index, channel) == (i.valid ? kImageOk : kImageNoChannel));
    check(p.getChAlarmInfo(i.index, alarms) == (i.valid ? kImageOk : kImageNoChannel));
  }
  for (const auto& i : indexProbes(4)) {
    BatchComment comment;
    check(queryStatus(p.getBatchComment(i.index, comment)));
  }
  for (const auto& i : indexProbes(basic.messageCount)) {
    MessageInfo message;
    check(queryStatus(p.getMessageInfo(i.index, message)));
  }
  for (const auto& i : indexProbes(basic.alarmCount)) {
    AlarmInfo alarm;
    check(queryStatus(p.getAlarmInfo(i.index, alarm)));
  }
  for (const auto& i : indexProbes(basic.eventCount)) {
    EventInfo event;
    check(queryStatus(p.getTPVEventInfo(i.index, event)));
  }
  for (const auto& i : indexProbes(basic.controlModeCount)) {
    ControlModeInfo mode;
    check(queryStatus(p.getCtrlModeInfo(i.index, mode)));
  }
  for (const auto& i : indexProbes(basic.loopCount)) {
    LoopInfo loop;
    check(queryStatus(p.getLoopInfo(i.index, loop)));
  }
  // Widened to 64 bits before adding one, so the probe reaches past the last reported group
  // without overflowing the count's type.
  for (const auto& g : indexProbes(std::int64_t{basic.groupCount} + 1)) {
    GroupInfo group;
    check(queryStatus(p.getGroupInfo(g.index, group)));
    for (const auto& m : indexProbes(10)) {
      GroupMemberInfo member;
      check(queryStatus(p.getGroupChInfo(g.index, m.index, member)));
      // Checked whatever status the call returned.
      check(member.found == 0 || member.found == 1);
    }
  }

  std::vector<std::int32_t> values(kRun);
  std::vector<std::uint8_t> bits(kRun);
  std::vector<std::uint32_t> seconds(kRun);
  std::vector<std::int32_t> eighths(kRun);
  // channels is 64-bit, so doubling it cannot overflow, and columns are probed over twice the
  // channel count.
  for (const auto& column : indexProbes(2 * channels)) {
    for (const auto& first : indexProbes(p.recordsKept())) {
      ImageTime time;
      check(p.getData(column.index, first.index, kRun, &time, values.data()) <= kRun);
      check(p.getPlaceholders(column.index, first.index, kRun, &time, values.data()) <= kRun);
      check(p.getAlarm(column.index, first.index, kRun, bits.data()) <= kRun);
      check(p.getTimes(first.index, kRun, seconds.data(), eighths.data()) <= kRun);
    }
  }
  return allowed;
}

}  // namespace qm::readers::dataimage::test
