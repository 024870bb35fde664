/*
 * Drives one open Teal file through the query exports, or through the reader object's class-only
 * members, and records the first answer a query may not give. Walk is the shared checker. Each
 * status call compares a result against a list of allowed codes, and only the first mismatch is
 * kept, so the returned text names the earliest query that misbehaved. walkEveryExport reads the
 * counts from getBasicInfo first, and those counts bound the per-channel, per-record and per-entry
 * loops that follow. walkEveryMember checks statuses only, and hands off to the data image walk
 * when the reader exposes a parser.
 */
#include "readers/teal/tests/teal_query_walk.h"

#include <initializer_list>
#include <vector>

#include "readers/dataimage/tests/data_image_query_walk.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::teal::test {
namespace {

using qm::testsupport::indexProbes;

// Number of records each run query is asked for. The value, bit, second and eighth buffers below
// hold exactly this many, so any written count above it is a failure.
constexpr std::int32_t kRun = 8;

// A text output of exactly its published size, on the heap so that the
// sanitizer sees a byte written past it.
struct Text {
  // The vector is zero-filled and sized to the published size, with no spare byte for a
  // terminator, so one byte written past the size falls outside the heap block.
  explicit Text(std::size_t size) : bytes(size) {}
  // Lets a Text be passed directly where the exports take a char pointer.
  operator char*() { return bytes.data(); }
  std::vector<char> bytes;
};

// Collects the outcome of every check made during one walk.
class Walk {
 public:
  // Records what only when the condition fails and nothing has failed yet, so later failures never
  // overwrite the first.
  void expect(bool condition, const char* what) {
    if (!condition && failure.empty()) failure = what;
  }
  // Passes when actual equals any member of allowed. An empty list can never pass, because found
  // starts false.
  void status(int actual, std::initializer_list<int> allowed, const char* what) {
    bool found = false;
    for (int s : allowed) found = found || s == actual;
    expect(found, what);
  }
  std::string failure;
};

}  // namespace

std::string walkEveryExport(std::uint32_t h) {
  Walk walk;
  // A file without a data block answers data queries with the no-handle status, so noData is
  // accepted wherever such a file could be asked.
  constexpr int ok = TEAL_STATUS_OK, noData = TEAL_STATUS_NO_HANDLE, noRecord = TEAL_STATUS_NO_RECORD,
                noChannel = TEAL_STATUS_NO_CHANNEL, noBlock = TEAL_STATUS_NO_BLOCK;
  // Scratch outputs shared by all calls: w must reach index 20 for getBasicInfo, u index 7, and d
  // index 3. Values left from one call are only read back right after getBasicInfo.
  std::int32_t w[40];
  std::uint32_t u[8];
  double d[4];
  // For an open handle only 0 and 1 are accepted. The tests show -1 is the answer for a closed or
  // zero handle, so -1 fails here.
  const int crc = DllTealgetCrcStatus(h);
  walk.status(crc, {0, 1}, "getCrcStatus");
  Text serial(TEAL_SERIAL_SIZE), header(TEAL_HEADER_TEXT_SIZE), message(TEAL_FILE_MESSAGE_SIZE),
      model(TEAL_MODEL_SIZE), name(TEAL_CHANNEL_NAME_SIZE), tag(TEAL_TAG_SIZE), unit(TEAL_UNIT_SIZE),
      user(TEAL_BATCH_USER_SIZE), user2(TEAL_BATCH_USER_SIZE), text1(TEAL_BATCH_TEXT_SIZE),
      text2(TEAL_BATCH_TEXT_SIZE), text3(TEAL_BATCH_TEXT_SIZE), batchName(TEAL_BATCH_NAME_SIZE),
      commentUser(TEAL_COMMENT_USER_SIZE), comment(TEAL_COMMENT_SIZE), messageText(TEAL_MESSAGE_SIZE),
      messageUser(TEAL_MESSAGE_USER_SIZE), group(TEAL_GROUP_NAME_SIZE), alarmUser(TEAL_ALARM_USER_SIZE),
      signinUser(TEAL_SIGNIN_USER_SIZE), signinId(TEAL_SIGNIN_ID_SIZE), signinText(TEAL_SIGNIN_TEXT_SIZE),
      signer(TEAL_SIGNER_SIZE), signComment(TEAL_SIGN_COMMENT_SIZE), signText(TEAL_SIGN_TEXT_SIZE),
      logUser(TEAL_LOG_USER_SIZE), detail(TEAL_LOG_DETAIL_SIZE);

  walk.status(DllTealgetCnctInfo(h, serial, &u[0], &u[1], &u[2], &w[0], &u[3], &w[1], &w[2], &w[3], &w[4], &w[5],
                                 &u[4], &u[5], &u[6], &w[6], &w[7]),
              {ok, noData}, "getCnctInfo");
  // Counts start at 0, so when getBasicInfo fails the loops below are bounded by zero rather than
  // by stale values.
  std::int32_t kept = 0, alarms = 0, messages = 0, groups = 0;
  std::int64_t channels = 0;
  const int basic = DllTealgetBasicInfo(h, serial, header, &w[0], &w[1], &kept, &u[0], &u[1], &u[2], &u[3], message,
                                        &w[3], &w[4], &w[5], &w[6], &u[4], &w[7], &w[8], &u[5], &w[9], &w[10],
                                        &alarms, &messages, &w[11], &w[12], &w[13], &w[14], &groups, &w[15], &w[16],
                                        &w[17], &u[6], &w[18], model, &w[19], &u[7], &w[20]);
  walk.status(basic, {ok, noData}, "getBasicInfo");
  // The two counts are summed in 64 bits so that large values cannot overflow: w[0]=3 and w[1]=2
  // give 5. The sum must be taken here, because getBatchInfo just below overwrites w[0] and w[1].
  if (basic == ok) channels = std::int64_t{w[0]} + w[1];
  walk.status(DllTealgetBatchInfo(h, &w[0], user, &w[1], user2, &w[2], text1, text2, text3, batchName, &w[3], &w[4]),
              {ok, noRecord, noData}, "getBatchInfo");
  // The bound is raised one above the channel count, and noChannel is among the accepted answers
  // for every channel query.
  for (const auto& c : indexProbes(channels + 1)) {
    walk.status(DllTealgetChDataInfo2(h, c.index, &w[0], &w[1], name, tag, unit, &w[2], &d[0], &d[1], &u[0], &w[3],
                                      &w[4], &w[5], &w[6], &w[7]),
                {ok, noChannel, noData}, "getChDataInfo2");
    walk.status(DllTealgetChDataInfo(h, c.index, &w[0], &w[1], name, tag, unit, &w[2]), {ok, noChannel, noData},
                "getChDataInfo");
    walk.status(DllTealgetChAlarmInfo(h, c.index, &w[0], &w[1]), {ok, noChannel, noData}, "getChAlarmInfo");
  }
  // No count for batch comments comes from the basic info, so a fixed bound of 4 is probed.
  for (const auto& c : indexProbes(4)) {
    walk.status(DllTealgetBatchComment(h, c.index, commentUser, &u[0], &w[0], comment), {ok, noRecord, noData},
                "getBatchComment");
  }
  for (const auto& i : indexProbes(messages)) {
    walk.status(DllTealgetMessageInfo(h, i.index, &w[0], &u[0], &w[1], messageText, &w[2], &w[3], &w[4], messageUser),
                {ok, noRecord, noData}, "getMessageInfo");
  }
  for (const auto& i : indexProbes(alarms)) {
    walk.status(DllTealgetAlarmInfo(h, i.index, &w[0], &w[1], &w[2], &w[3], &u[0], &w[4], &w[5], &u[1], &w[6], &w[7],
                                    &w[8], alarmUser, &w[9], &u[2], &w[10]),
                {ok, noRecord, noData}, "getAlarmInfo");
  }
  // The group count is widened to 64 bits before the one is added, so a count of INT32_MAX cannot
  // overflow.
  for (const auto& g : indexProbes(std::int64_t{groups} + 1)) {
    walk.status(DllTealgetGroupInfo(h, g.index, group, &w[0]), {ok, noRecord, noData}, "getGroupInfo");
    // Member indexes are probed with a fixed bound of 10 under each group index.
    for (const auto& m : indexProbes(10)) {
      walk.status(DllTealgetGroupChInfo(h, g.index, m.index, &w[0], &w[1], &d[0], &d[1], &w[2], &w[3], &w[4], &w[5],
                                        &d[2], &d[3], &u[0], &w[6], &w[7]),
                  {ok, noRecord, noData}, "getGroupChInfo");
    }
  }

  std::uint32_t values[kRun];
  std::uint8_t bits[kRun];
  std::uint32_t seconds[kRun];
  std::int32_t eighths[kRun];
  // The column bound is twice the channel count, matching files that keep two columns per channel.
  // Each column is crossed with record indexes bounded by kept.
  for (const auto& column : indexProbes(2 * channels)) {
    for (const auto& first : indexProbes(kept)) {
      // Reset to -1 before each run query, so a query that returns without writing the count fails
      // the range check.
      std::int32_t written = -1;
      walk.status(DllTealgetMeasData(h, column.index, first.index, kRun, &u[0], &w[0], values, &written),
                  {ok, noData}, "getMeasData");
      // The run length is checked only when getBasicInfo succeeded. A file without data answers
      // noData and leaves written at -1, which would otherwise fail.
      walk.expect(basic != ok || (written >= 0 && written <= kRun), "getMeasData run");
      written = -1;
      walk.status(DllTealgetMathData(h, column.index, first.index, kRun, &u[0], &w[0], values, &written),
                  {ok, noData}, "getMathData");
      written = -1;
      walk.status(DllTealgetAlarm(h, column.index, first.index, kRun, bits, &written), {ok, noData}, "getAlarm");
      walk.expect(basic != ok || (written >= 0 && written <= kRun), "getAlarm run");
      written = -1;
      walk.status(DllTealgetTimes(h, first.index, kRun, seconds, eighths, &written), {ok, noData}, "getTimes");
      walk.expect(basic != ok || (written >= 0 && written <= kRun), "getTimes run");
    }
  }

  // These counts bound the entry loops below. When a block is absent, the count queries report 0,
  // so its entry loop is bounded by zero.
  std::int32_t signIns = 0, signatures = 0;
  std::uint32_t logEntries = 0;
  walk.status(DllTealgetSigninInf(h, &signIns, &w[0]), {ok, noBlock}, "getSigninInf");
  walk.status(DllTealgetSigninSts(h, &signatures), {ok, noBlock}, "getSigninSts");
  walk.status(DllTealgetOpeLogInf(h, &logEntries), {ok, noBlock}, "getOpeLogInf");
  // Here the expected answer depends on the probe: an index inside the count must give ok, and one
  // outside must give noRecord. noBlock is accepted either way.
  for (const auto& i : indexProbes(signIns)) {
    walk.status(DllTealgetEachSigninInf(h, i.index, &w[0], &w[1], signinUser, signinId, &w[2], signinText),
                {i.valid ? ok : noRecord, noBlock}, "getEachSigninInf");
  }
  for (const auto& i : indexProbes(signatures)) {
    walk.status(DllTealgetEachSigninSts(h, i.index, &w[0], signer, signComment, &u[0], &w[1], signText),
                {i.valid ? ok : noRecord, noBlock}, "getEachSigninSts");
  }
  for (const auto& i : indexProbes(logEntries)) {
    walk.status(DllTealgetEachOpeLoginf(h, i.index, &u[0], &w[0], &u[1], &u[2], &u[3], &w[1], &w[2], logUser, &u[4],
                                        detail),
                {i.valid ? ok : noRecord, noBlock}, "getEachOpeLoginf");
  }
  // Empty when every check passed.
  return walk.failure;
}

// The reader must already be open, since several queries below accept only ok.
std::string walkEveryMember(const CDllTealFileAccess& reader) {
  Walk walk;
  constexpr int ok = TEAL_STATUS_OK, noData = TEAL_STATUS_NO_HANDLE, noRecord = TEAL_STATUS_NO_RECORD,
                noBlock = TEAL_STATUS_NO_BLOCK;
  // The data image walk runs only when the reader exposes a parser, and its result is taken as a
  // single pass or fail.
  if (const CDataImageParser* parser = reader.getDatafp()) {
    walk.expect(dataimage::test::walkEveryQuery(*parser), "data image queries");
  }
  ConfigInfo config;
  walk.status(reader.getConfigInfo(config), {ok, noBlock}, "getConfigInfo");
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  // data and size are reused, so getUserInfoData replaces what getConfigData returned. Neither
  // buffer is read here.
  walk.status(reader.getConfigData(data, size), {ok, noBlock}, "getConfigData");
  walk.status(reader.getUserInfoData(data, size), {ok, noBlock}, "getUserInfoData");
  std::uint32_t fileBlocks = 0;
  std::int32_t counted = 0;
  // fileBlocks bounds the getFileBlockInfo probes below.
  walk.status(reader.getBlockNum(fileBlocks, counted), {ok, noData}, "getBlockNum");
  for (const auto& i : indexProbes(fileBlocks)) {
    FileBlockInfo info;
    walk.status(reader.getFileBlockInfo(i.index, info), {ok, noData}, "getFileBlockInfo");
  }
  // The probes are zero, a small serial and the largest 32-bit value. On an open reader the answer
  // is 1 or 0, as the class test shows for serials 10 and 500, rather than a status code.
  for (std::uint32_t serial : {0u, 10u, 0xFFFFFFFFu}) {
    std::uint32_t out = 0;
    walk.status(reader.getLogicalStSerial(serial, out), {0, 1}, "getLogicalStSerial");
  }
  std::int32_t value = 0;
  // These three must answer ok on any open reader; no other code is accepted.
  walk.status(reader.getProcessType(value), {ok}, "getProcessType");
  walk.status(reader.getSaveType(value), {ok}, "getSaveType");
  walk.status(reader.getCompatiID(value), {ok}, "getCompatiID");
  dataimage::LostCounts lost;
  walk.status(reader.getLostInfoNum(lost), {ok, noData}, "getLostInfoNum");
  // The event, control mode and loop tables are each probed with a fixed bound of 4.
  for (const auto& i : indexProbes(4)) {
    dataimage::EventInfo event;
    walk.status(reader.getTPVEventInfo(i.index, event), {ok, noRecord, noData}, "getTPVEventInfo");
    dataimage::ControlModeInfo mode;
    walk.status(reader.getCtrlModeInfo(i.index, mode), {ok, noRecord, noData}, "getCtrlModeInfo");
    dataimage::LoopInfo loop;
    walk.status(reader.getLoopInfo(i.index, loop), {ok, noRecord, noData}, "getLoopInfo");
  }
  TealConnectInfo connect;
  walk.status(reader.getCnctInfo(connect), {ok, noData}, "getCnctInfo");
  return walk.failure;
}

}  // namespace qm::readers::teal::test
