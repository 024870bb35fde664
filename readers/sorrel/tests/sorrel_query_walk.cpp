/*
 * Runs every query method of an open reader in a fixed order and hands each returned status, with
 * the query's name, to the caller's check. Count queries (channels, groups, messages, sample data
 * count, alarms) run first, because their results bound the index probes of the later loops. The
 * scratch arrays w, t, d and record are shared by all queries and freely overwritten. Only the
 * named count variables carry values from one call to the next. Data and alarm reads are capped at
 * kMostRead so the buffers can be sized once, before the channel loop.
 */
#include "readers/sorrel/tests/sorrel_query_walk.h"

#include <algorithm>
#include <vector>

#include "testsupport/fuzz_check.h"

namespace qm::readers::sorrel::test {
namespace {

// Upper bound on the values or alarm bytes requested per GetData or GetAlarmData call. The values
// buffer gets four bytes per value up to this count.
constexpr std::int32_t kMostRead = 64;

}  // namespace

// True for exactly five codes. A caller's StatusCheck can use it to reject any other code a query
// returns during the walk.
bool allowedQueryStatus(std::int32_t status) {
  return status == SORREL_STATUS_OK || status == SORREL_STATUS_NO_FILE || status == SORREL_STATUS_NOT_SUPPORTED ||
         status == SORREL_STATUS_NOT_FOUND || status == SORREL_STATUS_READ_ERROR;
}

// A narrower set than for queries: opening may answer OK, NOT_SUPPORTED or READ_ERROR, but not
// NO_FILE or NOT_FOUND.
bool allowedOpenStatus(std::int32_t status) {
  return status == SORREL_STATUS_OK || status == SORREL_STATUS_NOT_SUPPORTED || status == SORREL_STATUS_READ_ERROR;
}

void walkQueries(CDllSorrelFileAccess& r, const StatusCheck& check) {
  // Zero-initialised scratch outputs reused by every query. Gaps in the w indices of the calls
  // below leave room for outputs that fill more than one int32.
  std::int32_t w[32] = {};
  char t[8][128] = {};
  double d[8] = {};
  std::uint8_t record[256] = {};
  check("GetCnctInfo", r.GetCnctInfo({t[0], &w[0], &w[2], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10], &w[11],
                                      &w[12], &w[16]}));
  check("GetCommonInfo", r.GetCommonInfo({t[0], &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], t[1], &w[7], &w[8]}));
  // These start at zero so that a count query failing without writing leaves zero rather than an
  // indeterminate value.
  std::int32_t channels = 0, groups = 0, messages = 0, dataCount = 0, alarms = 0;
  check("GetChannelNumInfo", r.GetChannelNumInfo(&channels, &w[0], &w[1], &w[2]));
  check("GetGroupNumInfo", r.GetGroupNumInfo(&groups, &w[0]));
  check("GetBatchInfo", r.GetBatchInfo(&w[0], &w[1], t[0], t[1], &w[2], &w[3]));
  check("GetBatchNames", r.GetBatchNames(t[0], &w[0], &w[1]));
  // Probes at least eight indexes even when the reported count is smaller. Description indexes up
  // to 7 can still answer from the batch record itself: in the records test, index 7 answers while
  // only three table rows exist.
  const std::int32_t descriptions = r.GetBatchDescriptionNum();
  for (const auto& probe : testsupport::indexProbes(std::max(descriptions, 8))) {
    check("GetBatchDescriptionData", r.GetBatchDescriptionData(probe.index, record));
    check("GetBatchDescription", r.GetBatchDescription(probe.index, t[0], t[1]));
  }
  for (const auto& probe : testsupport::indexProbes(r.GetBatchCommentNum())) {
    check("GetBatchComment", r.GetBatchComment(probe.index, &w[0], &w[1], t[0], t[1]));
    check("GetBatchCommentData", r.GetBatchCommentData(probe.index, record));
  }
  check("GetSampleDataInfo",
        r.GetSampleDataInfo({&w[0], &w[2], &w[4], &w[5], &w[6], &w[7], &dataCount, &w[8], &alarms, &w[9]}));
  check("GetMessageNum", r.GetMessageNum(&messages));
  for (const auto& probe : testsupport::indexProbes(messages)) {
    check("GetMessageData", r.GetMessageData(probe.index, record, &w[0], &w[1]));
    check("GetMessage", r.GetMessage(probe.index, {&w[0], t[0], &w[1], &w[2], &w[3], t[1], &w[4], &w[5], &w[7], &w[8],
                                                   &w[9], &w[10]}));
  }
  for (const auto& probe : testsupport::indexProbes(groups)) {
    check("GetGroupInfo", r.GetGroupInfo(probe.index, t[0], &w[0], &w[1], &w[2]));
    // The group table has 16 slots (0 to 15). Slots 16 and -1 sit just outside it, and the records
    // test shows slot 16 answering NOT_FOUND.
    for (std::int32_t slot : {0, 1, 15, 16, -1}) {
      // The same base outputs are used alone for GetGroupChInfo and wrapped with four extra
      // outputs for GetGroupChannelInfo.
      const GroupChInfo base{&w[0], &w[1], &d[0], &d[1], &w[2], &w[3], &w[4], &w[5], &d[2], &d[3], &w[6], &w[7], &w[8]};
      check("GetGroupChInfo", r.GetGroupChInfo(probe.index, slot, base));
      check("GetGroupChannelInfo", r.GetGroupChannelInfo(probe.index, slot, {base, &w[9], &w[10], &d[4], &d[5]}));
    }
  }
  // Clamps dataCount into 0..kMostRead so reads never exceed the buffers. For example, 200 gives
  // 64 and -5 gives 0.
  const std::int32_t count = std::min(std::max(dataCount, 0), kMostRead);
  std::vector<std::uint8_t> values(static_cast<std::size_t>(kMostRead) * 4);
  std::vector<std::int32_t> seconds(kMostRead), ms(kMostRead);
  std::vector<std::uint8_t> bits(kMostRead);
  for (const auto& probe : testsupport::indexProbes(channels)) {
    check("GetChannelInfo", r.GetChannelInfo(probe.index, {&w[0], &w[1], t[0], t[1], t[2], &w[2], &d[0], &d[1], &w[3],
                                                           &w[4], &w[5], &w[6], &w[7], &w[8], &w[9]}));
    for (std::int32_t valueIndex : {0, 1, 2}) {
      // Reads the first count samples into per-value time buffers. The next call reads the last
      // count samples, starting at dataCount - count, with single scratch words as time outputs
      // and the final argument 0.
      check("GetData", r.GetData(probe.index, 0, valueIndex, count, values.data(), seconds.data(), ms.data(), 1));
      check("GetData", r.GetData(probe.index, dataCount - count, valueIndex, count, values.data(), &w[0], &w[1], 0));
    }
    // One value starting at dataCount, just past the last sample.
    check("GetData", r.GetData(probe.index, dataCount, 0, 1, values.data(), &w[0], &w[1], 0));
    check("GetAlarmData", r.GetAlarmData(probe.index, 0, count, bits.data()));
    check("GetAlarmData", r.GetAlarmData(probe.index, dataCount - count, count, bits.data()));
    // Start -1 probes just below the first sample.
    check("GetAlarmData", r.GetAlarmData(probe.index, -1, 1, bits.data()));
    check("GetTagNo", r.GetTagNo(probe.index, t[0]));
    check("GetTag", r.GetTag(probe.index, t[0]));
  }
  for (const auto& probe : testsupport::indexProbes(alarms)) {
    check("GetAlarmEventData", r.GetAlarmEventData(probe.index, record));
  }
  // These two return no status, so they are called without a check.
  r.GetTagNoExFlag();
  r.GetTagExFlag();
  check("GetHostName", r.GetHostName(t[0]));
  // Levels -1 and 4 sit on either side of 0 to 3.
  for (std::int32_t level : {-1, 0, 1, 2, 3, 4}) check("GetAlarmLevelColor", r.GetAlarmLevelColor(level, &w[0]));
  check("GetSampleNumberInfo", r.GetSampleNumberInfo(&w[0]));
}

}  // namespace qm::readers::sorrel::test
