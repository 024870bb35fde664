/*
 * Drives every Vel query against one handle and checks with QM_FUZZ_CHECK what each must answer,
 * for files the fuzz targets open and for handles with no file. readOpenFile runs the checks in a
 * fixed order. The information query comes first because its Announced counts bound every later
 * probe of channels, records, messages, alarms and groups. The channel list it gathers then picks
 * the data columns and alarm-bit reads. Each output is taken from a CallOutputs, whose untouched
 * and textsPadded checks show whether a query wrote where it should, and no further. The time
 * query for a single record serves as the reference that the connection, block, times and data
 * queries are compared against.
 */
#include "readers/vel/fuzz/vel_handle_reads.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "readers/vel/fuzz/vel_call_outputs.h"
#include "readers/vel/include/DllVelCommon.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::vel::fuzz {
namespace {

using testsupport::IndexProbe;
using testsupport::indexProbes;

// Used as starts and counts at the edges of the 32-bit index, where a reader's own end arithmetic
// could overflow.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kRun = 16;  // the most records one data, alarm or times read asks for
// Every group is probed at these ten places, and the group count query must report ten places per
// group.
constexpr std::int32_t kPlaces = 10;
// The group counts the two layouts must report; readGroups also assumes group 0 exists when it
// probes bad places.
constexpr std::int32_t kStandardGroups = 4;
constexpr std::int32_t kExtendedGroups = 23;

// What the information query announces.
struct Announced {
  std::int64_t channels = 0;  // entries of the channel table, the sum of three declared counts
  std::int32_t records = 0;
  std::int32_t messages = 0;
  std::int32_t alarms = 0;
  // Set only when the information query reports alarms present as 1. Without it, the per-channel
  // alarm query must leave its level outputs unwritten.
  bool alarmTable = false;
  // Returned by readOpenFile as the first of its three seconds values.
  std::int32_t triggerSeconds = 0;
};

// Lets stamps from different queries be compared whole, seconds and eighths together, against
// readTime.
struct Time {
  std::int32_t seconds;
  std::int32_t eighths;
  bool operator==(const Time&) const = default;
};

// A record time: seconds since 1970 and eighths, or -1 with 0.
bool recordTime(Time t) { return t.seconds == -1 ? t.eighths == 0 : t.seconds >= 0 && t.eighths >= 0 && t.eighths < 8; }

// substr stops at the text's end, so a text shorter than the prefix fails: "C" does not start with
// "CH".
bool startsWith(const char* text, std::string_view prefix) {
  return std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Kept in 64 bits so that records - k, kInt32Min and kInt32Max hold exactly before the cast to the
// queries' 32-bit arguments.
struct Window {
  std::int64_t start;
  std::int64_t count;
};

// Runs inside the records, at their end, reaching beyond it and wholly
// beyond it, with bad starts and counts. The first two overlap by all but
// one record.
std::vector<Window> windows(std::int64_t records) {
  // For 100 records k is 16, giving {0,16}, {1,15}, {84,16}, {99,16} (one record reached) and
  // {100,1} (none). For 5 records k is 5, giving {0,5}, {1,4} and {0,5} again. The order matters,
  // because readColumn takes the first two runs as the overlapping pair.
  const std::int64_t k = std::min(records, kRun);
  return {{0, k}, {1, k - 1}, {records - k, k}, {records - 1, kRun}, {records, 1},   {-1, 1},
          {0, 0}, {0, -1},    {kInt32Max, 1},   {kInt32Min, kRun},   {0, kInt32Max}, {1, kInt32Min}};
}

// The records a run of values or alarm bits reaches: up to the newest, none
// for a bad start or count.
std::int64_t reached(const Window& w, std::int64_t records) {
  // With 100 records, {99,16} reaches min(16, 1) = 1 record and {0,kInt32Max} reaches all 100.
  // Callers skip any window reaching more than kRun, because their outputs hold at most that many
  // values.
  if (w.start < 0 || w.count <= 0 || w.start >= records) return 0;
  return std::min(w.count, records - w.start);
}

// The index must lie inside the records: a refused read fails the status check instead of
// returning a stamp.
Time readTime(VelQueries& q, std::uint32_t handle, std::int64_t index) {
  Time t{};
  QM_FUZZ_CHECK(q.time(handle, static_cast<std::int32_t>(index), &t.seconds, &t.eighths) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(recordTime(t));
  return t;
}

// Every output comes from a fresh CallOutputs slot, in InfoOutputs' positional order, so the one
// text slot sits where the model goes. The counts read here bound all later probes, which rely on
// records and channels being positive.
Announced readInfo(VelQueries& q, std::uint32_t h, const FileFacts& facts) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  const InfoOutputs out{i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), o.text(VEL_MODEL_SIZE),
                        i(), i(), i()};
  QM_FUZZ_CHECK(q.info(h, out) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(o.textsPadded());
  QM_FUZZ_CHECK(*out.measuringChannels >= 0 && *out.mathChannels >= 0);
  // A standard file answers -1 for external channels; an extended file answers a count.
  QM_FUZZ_CHECK(facts.extended ? *out.externalChannels >= 0 : *out.externalChannels == -1);
  QM_FUZZ_CHECK(*out.records > 0 && *out.one == 1 && *out.four == 4);
  QM_FUZZ_CHECK(*out.intervalEighths > -8 && *out.intervalEighths < 8);
  QM_FUZZ_CHECK(*out.triggerSeconds >= -1);
  QM_FUZZ_CHECK(*out.alarmsPresent == 0 || *out.alarmsPresent == 1);
  QM_FUZZ_CHECK(*out.crcStatus == VEL_CRC_NOT_CHECKED || *out.crcStatus == VEL_CRC_MATCH ||
                *out.crcStatus == VEL_CRC_MISMATCH);
  QM_FUZZ_CHECK(*out.messageCount >= 0 && *out.alarmCount >= 0);
  // A repeat call with default outputs must still succeed.
  QM_FUZZ_CHECK(q.info(h, InfoOutputs{}) == VEL_STATUS_OK);

  Announced a;
  // Summed in 64 bits so three 32-bit counts cannot overflow, with the standard -1 taken as 0. For
  // example, 3 measuring + 1 math + -1 external gives 4.
  a.channels = std::int64_t{*out.measuringChannels} + *out.mathChannels + std::max(*out.externalChannels, 0);
  QM_FUZZ_CHECK(a.channels > 0);
  a.records = *out.records;
  a.messages = *out.messageCount;
  a.alarms = *out.alarmCount;
  a.alarmTable = *out.alarmsPresent == 1;
  a.triggerSeconds = *out.triggerSeconds;
  return a;
}

// Checks the second information query's batch rules. Without a batch there are no batch texts.
// Without a batch, the user fields are -1 and an empty text. Without texts, the number is -1, the
// comment stamp is zero and the texts are empty.
void readInfo2(VelQueries& q, std::uint32_t h, const FileFacts& facts) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  std::int16_t* type = o.value<std::int16_t>();
  const Info2Outputs out{o.text(VEL_SERIAL_SIZE),
                         i(),
                         i(),
                         i(),
                         o.value<std::int16_t>(),
                         o.text(VEL_FILE_MESSAGE_SIZE),
                         i(),
                         i(),
                         i(),
                         i(),
                         i(),
                         o.text(VEL_USER_SIZE),
                         i(),
                         o.text(VEL_USER_SIZE),
                         i(),
                         o.text(VEL_BATCH_TEXT_SIZE),
                         o.text(VEL_BATCH_TEXT_SIZE),
                         o.text(VEL_BATCH_TEXT_SIZE),
                         o.text(VEL_BATCH_TEXT_SIZE),
                         o.value<std::int16_t>(),
                         o.text(VEL_USER_SIZE),
                         i(),
                         i(),
                         o.text(VEL_COMMENT_SIZE),
                         o.text(VEL_COMMENT_SIZE),
                         o.text(VEL_COMMENT_SIZE),
                         i(),
                         i(),
                         i(),
                         i()};
  QM_FUZZ_CHECK(q.info2(h, type, out) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(o.textsPadded());
  // The type is compared only when the file's facts expect one; otherwise the query must not write
  // it at all.
  QM_FUZZ_CHECK(facts.info2Type ? *type == *facts.info2Type : untouched(type));
  const bool batch = *out.batchPresent == 1;
  const bool texts = *out.batchTextsPresent == 1;
  QM_FUZZ_CHECK((batch || *out.batchPresent == 0) && (texts || *out.batchTextsPresent == 0));
  QM_FUZZ_CHECK(batch || !texts);
  if (!batch) QM_FUZZ_CHECK(*out.startedBy == -1 && *out.stoppedBy == -1 && out.startUser[0] == 0);
  if (!texts) {
    QM_FUZZ_CHECK(*out.batchNumber == -1 && *out.commentSeconds == 0 && *out.commentEighths == 0);
    QM_FUZZ_CHECK(out.application[0] == 0 && out.comment3[0] == 0);
  }
  QM_FUZZ_CHECK(*out.tagsUsed == 0 || *out.tagsUsed == 1);
  QM_FUZZ_CHECK(*out.handedCode >= 0 && *out.handedCode <= 2);
  QM_FUZZ_CHECK(*out.zero == 0);
  // The type output may be null, and the call must still succeed.
  QM_FUZZ_CHECK(q.info2(h, nullptr, Info2Outputs{}) == VEL_STATUS_OK);
}

// Connection times must equal the single-time reads of the first and last record. The last index
// is records - 1, which readInfo has already required to be at least 0.
void readConnect(VelQueries& q, std::uint32_t h, const FileFacts& facts, const Announced& a) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  const ConnectOutputs out{o.text(VEL_SERIAL_SIZE), i(), i(), i(), i(), i(), i(), i(), i(), i(), i()};
  QM_FUZZ_CHECK(q.connect(h, out) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(o.textsPadded());
  // Both libraries report a file of their own layout with the standard codes.
  QM_FUZZ_CHECK(*out.type == (facts.display ? VEL_TYPE_STANDARD_DISPLAY : VEL_TYPE_STANDARD_EVENT));
  QM_FUZZ_CHECK((Time{*out.firstSeconds, *out.firstEighths} == readTime(q, h, 0)));
  QM_FUZZ_CHECK((Time{*out.lastSeconds, *out.lastEighths} == readTime(q, h, a.records - 1)));
}

// width is the byte size of one value of the channel in data reads: 4 for a math channel and 2
// otherwise.
struct ReadChannel {
  std::int32_t index;
  std::uint32_t width;  // of its values
  bool hasAlarms;
};

// Both channel queries and the alarm query of each probed channel; the
// channels that exist.
std::vector<ReadChannel> readChannels(VelQueries& q, std::uint32_t h, const Announced& a) {
  std::vector<ReadChannel> found;
  for (const IndexProbe& c : indexProbes(a.channels)) {
    CallOutputs o;
    const auto i = [&] { return o.value<std::int32_t>(); };
    const ChannelOutputs out{i(),
                             i(),
                             o.text(VEL_CHANNEL_NAME_SIZE),
                             o.text(VEL_TAG_SIZE),
                             o.text(VEL_SPARE_SIZE),
                             o.text(VEL_UNIT_SIZE),
                             i(),
                             o.value<double>(),
                             o.value<double>(),
                             i(),
                             i(),
                             i(),
                             i(),
                             i()};
    const std::int32_t status = q.channelInfo2(h, c.index, out);

    CallOutputs first;
    const ChannelOutputs firstOut{first.value<std::int32_t>(),       first.value<std::int32_t>(),
                                  first.text(VEL_CHANNEL_NAME_SIZE), first.text(VEL_TAG_SIZE),
                                  first.text(VEL_SPARE_SIZE),        first.text(VEL_UNIT_SIZE),
                                  first.value<std::int32_t>()};
    const std::int32_t firstStatus = q.channelInfo(h, c.index, firstOut);

    CallOutputs alarms;
    std::int32_t* hasAlarms = alarms.value<std::int32_t>();
    std::int32_t* types = alarms.value<std::int32_t>(VEL_ALARM_LEVELS);
    std::int32_t* zero = alarms.value<std::int32_t>();
    double* values = alarms.value<double>(VEL_ALARM_LEVELS);
    const std::int32_t alarmStatus = q.channelAlarmInfo(h, c.index, hasAlarms, types, zero, values);

    if (!c.valid) {
      QM_FUZZ_CHECK(status == VEL_STATUS_OUT_OF_RANGE && o.untouched());
      QM_FUZZ_CHECK(firstStatus == VEL_STATUS_OUT_OF_RANGE && first.untouched());
      QM_FUZZ_CHECK(alarmStatus == VEL_STATUS_OUT_OF_RANGE && alarms.untouched());
      continue;
    }
    QM_FUZZ_CHECK(status == VEL_STATUS_OK && o.textsPadded());
    QM_FUZZ_CHECK((*out.isMath == 0 || *out.isMath == 1) && *out.isMath2 == *out.isMath);
    QM_FUZZ_CHECK(startsWith(out.name, "CH") && out.spare[0] == 0);
    QM_FUZZ_CHECK(*out.logScale == 0 || *out.logScale == 1);
    // Without a log scale, both log ends must read 0.
    if (*out.logScale == 0) QM_FUZZ_CHECK(*out.logLow == 0 && *out.logHigh == 0);
    QM_FUZZ_CHECK(*out.scaleType == 0 || *out.scaleType == 1 || *out.scaleType == 3);
    // The first query gives the same, nothing of the scale.
    QM_FUZZ_CHECK(firstStatus == VEL_STATUS_OK && first.textsPadded());
    QM_FUZZ_CHECK(*firstOut.isMath == *out.isMath && *firstOut.decimals == *out.decimals);
    QM_FUZZ_CHECK(std::memcmp(firstOut.name, out.name, VEL_CHANNEL_NAME_SIZE) == 0);
    QM_FUZZ_CHECK(std::memcmp(firstOut.unit, out.unit, VEL_UNIT_SIZE) == 0);

    QM_FUZZ_CHECK(alarmStatus == VEL_STATUS_OK && *zero == 0);
    // Without an alarm table, hasAlarms is 0 and the level types and values stay unwritten. With
    // one, the values are 0.0, and the types are 0 for a channel without alarms.
    if (!a.alarmTable) {
      QM_FUZZ_CHECK(*hasAlarms == 0 && untouched(types, VEL_ALARM_LEVELS) && untouched(values, VEL_ALARM_LEVELS));
    } else {
      QM_FUZZ_CHECK(*hasAlarms == 0 || *hasAlarms == 1);
      QM_FUZZ_CHECK(std::all_of(values, values + VEL_ALARM_LEVELS, [](double v) { return v == 0.0; }));
      if (*hasAlarms == 0)
        QM_FUZZ_CHECK(std::all_of(types, types + VEL_ALARM_LEVELS, [](std::int32_t t) { return t == 0; }));
    }
    found.push_back({c.index, *out.isMath == 1 ? 4u : 2u, *hasAlarms == 1});
  }
  // Channel 0 exists because readInfo required a positive channel count; default outputs must
  // still be accepted.
  QM_FUZZ_CHECK(q.channelInfo2(h, 0, ChannelOutputs{}) == VEL_STATUS_OK);
  return found;
}

// Only block 0 exists. It starts at record 0, spans every record, and carries record 0's time. Any
// other block, including the 32-bit extremes, is refused with nothing written.
void readBlocks(VelQueries& q, std::uint32_t h, const Announced& a) {
  for (std::int32_t block : {0, 1, -1, kInt32Max, kInt32Min}) {
    CallOutputs o;
    const auto i = [&] { return o.value<std::int32_t>(); };
    std::int32_t *seconds = i(), *eighths = i(), *startIndex = i(), *blockSize = i(), *records = i();
    const std::int32_t status = q.blockInfo(h, block, seconds, eighths, startIndex, blockSize, records);
    if (block != 0) {
      QM_FUZZ_CHECK(status == VEL_STATUS_OUT_OF_RANGE && o.untouched());
      continue;
    }
    QM_FUZZ_CHECK(status == VEL_STATUS_OK && *startIndex == 0 && *records == a.records);
    QM_FUZZ_CHECK((Time{*seconds, *eighths} == readTime(q, h, 0)));
  }
}

void readTimes(VelQueries& q, std::uint32_t h, const Announced& a) {
  // Single reads first: a valid index gives a well-formed stamp, and any other index is refused
  // untouched.
  for (const IndexProbe& r : indexProbes(a.records)) {
    CallOutputs o;
    Time* t = o.value<Time>();
    const std::int32_t status = q.time(h, r.index, &t->seconds, &t->eighths);
    if (r.valid) {
      QM_FUZZ_CHECK(status == VEL_STATUS_OK && recordTime(*t));
    } else {
      QM_FUZZ_CHECK(status == VEL_STATUS_OUT_OF_RANGE && o.untouched());
    }
  }
  for (const Window& w : windows(a.records)) {
    const std::int64_t n = reached(w, a.records);
    if (n > kRun) continue;
    CallOutputs o;
    // A run that reaches nothing still gets a one-value buffer, which must then stay untouched.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(n, 1));
    std::int32_t* seconds = o.value<std::int32_t>(size);
    std::int32_t* eighths = o.value<std::int32_t>(size);
    std::int32_t count = -1;
    const std::int32_t status =
        q.times(h, static_cast<std::int32_t>(w.start), static_cast<std::int32_t>(w.count), seconds, eighths, &count);
    // Only a start at or past the records kept is refused.
    QM_FUZZ_CHECK(status == (w.start >= a.records ? VEL_STATUS_OUT_OF_RANGE : VEL_STATUS_OK));
    QM_FUZZ_CHECK(count == n);
    if (n == 0) {
      QM_FUZZ_CHECK(o.untouched());
      continue;
    }
    // Only the run's first and last stamps are checked against single-time reads.
    for (std::int64_t k : {std::int64_t{0}, n - 1}) {
      QM_FUZZ_CHECK((Time{seconds[k], eighths[k]} == readTime(q, h, w.start + k)));
    }
  }
}

struct Run {
  std::int32_t status;
  std::int32_t count;
  // Only the count values actually read are kept, so readColumn can compare runs cut at the same
  // place.
  std::vector<std::uint8_t> values;  // the bytes of the values read
};

// One data read of `width`-byte values into an output of exactly the
// values the run may reach.
Run readRun(VelQueries& q, std::uint32_t h, std::int32_t column, const Window& w, std::int64_t n, std::uint32_t width) {
  CallOutputs o;
  const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(n, 1)) * width;
  auto* values = o.value<std::uint8_t>(bytes);
  Time first{};
  Run run{};
  run.count = -1;
  run.status = q.data(h, column, static_cast<std::int32_t>(w.start), static_cast<std::int32_t>(w.count), &first.seconds,
                      &first.eighths, values, &run.count);
  // The time of the first kept record is written whatever is read.
  QM_FUZZ_CHECK((first == readTime(q, h, 0)));
  // A run reads every record it reaches, or stops where the file ends and
  // answers 1 with the whole records before.
  QM_FUZZ_CHECK(run.count >= 0 && run.count <= n);
  // For n = 16: count 16 answers OK, and count 10 must answer VEL_STATUS_READ_ERROR.
  QM_FUZZ_CHECK(run.status == (run.count == n ? VEL_STATUS_OK : VEL_STATUS_READ_ERROR));
  const std::size_t written = static_cast<std::size_t>(run.count) * width;
  // Only the tail past the values read must stay unwritten. With width 2, n = 16 and count 10,
  // bytes 20 to 31 stay untouched; with n = 0 the whole one-value buffer does.
  QM_FUZZ_CHECK(untouched(values + written, (n == 0 ? bytes : static_cast<std::size_t>(n) * width) - written));
  run.values.assign(values, values + written);
  return run;
}

void readColumn(VelQueries& q, std::uint32_t h, std::int32_t column, std::uint32_t width, const Announced& a) {
  std::vector<Run> runs;
  for (const Window& w : windows(a.records)) {
    const std::int64_t n = reached(w, a.records);
    // Windows 0 and 1 reach at most k ≤ kRun records, so runs[0] and runs[1] always exist.
    if (n <= kRun) runs.push_back(readRun(q, h, column, w, n, width));
  }
  // The first two runs overlap but for the first record: read up to the
  // same cut, they hold the same values.
  const Run& all = runs[0];
  const Run& later = runs[1];
  // With a single record the second window is {1,0} and reads nothing, so the pair is compared
  // only from two records up. If the first run stops early with c values, the second must stop
  // with c - 1 values and the same status.
  if (all.count >= 1 && a.records >= 2) {
    QM_FUZZ_CHECK(later.count == all.count - 1 && later.status == all.status);
    QM_FUZZ_CHECK(std::equal(later.values.begin(), later.values.end(), all.values.begin() + width));
  }
}

void readData(VelQueries& q, std::uint32_t h, const FileFacts& facts, const Announced& a,
              const std::vector<ReadChannel>& channels) {
  // Each channel has two data columns in a display file and one in an event file, so channel 3 of
  // a display file covers columns 6 and 7.
  const std::int32_t perRecord = facts.display ? 2 : 1;
  for (const ReadChannel& c : channels) {
    for (std::int32_t v = 0; v < perRecord; ++v) {
      // A column beyond the 32-bit index cannot be asked for.
      const std::int64_t column = std::int64_t{c.index} * perRecord + v;
      if (column <= kInt32Max) readColumn(q, h, static_cast<std::int32_t>(column), c.width, a);
    }
  }
  // Columns outside the table read nothing.
  for (const IndexProbe& column : indexProbes(a.channels * perRecord)) {
    // Window {0,1} with n = 0 makes readRun require status OK, count 0 and an untouched buffer.
    // The first record's time must still be written.
    if (!column.valid) readRun(q, h, column.index, {0, 1}, 0, 4);
  }
}

void readAlarmBits(VelQueries& q, std::uint32_t h, const Announced& a, const std::vector<ReadChannel>& channels) {
  for (const IndexProbe& c : indexProbes(a.channels)) {
    const auto known =
        std::find_if(channels.begin(), channels.end(), [&](const ReadChannel& r) { return r.index == c.index; });
    // A channel the channel queries did not return is skipped. For an invalid index n is 0, so the
    // loop continues before known, which is the end iterator there, is read.
    if (c.valid && known == channels.end()) continue;
    for (const Window& w : windows(a.records)) {
      const std::int64_t n = c.valid ? reached(w, a.records) : 0;
      if (n > kRun) continue;
      CallOutputs o;
      const auto size = static_cast<std::size_t>(std::max<std::int64_t>(n, 1));
      std::uint8_t* bits = o.value<std::uint8_t>(size);
      std::int32_t count = -1;
      // No file is read: the run is whole, whatever the file holds.
      QM_FUZZ_CHECK(q.alarmBits(h, c.index, static_cast<std::int32_t>(w.start), static_cast<std::int32_t>(w.count),
                                bits, &count) == VEL_STATUS_OK);
      QM_FUZZ_CHECK(count == n);
      if (n == 0) {
        QM_FUZZ_CHECK(o.untouched());
        continue;
      }
      // A channel with alarms may set only the low four bits of each byte; a channel without
      // alarms must leave every bit clear.
      const std::uint8_t levels = known->hasAlarms ? 0x0F : 0x00;
      QM_FUZZ_CHECK(std::all_of(bits, bits + n, [&](std::uint8_t b) { return (b & ~levels) == 0; }));
    }
  }
}

// Each message index indexProbes marks as valid must read with padded texts. Any other index must
// be refused with nothing written.
void readMessages(VelQueries& q, std::uint32_t h, const Announced& a) {
  for (const IndexProbe& m : indexProbes(a.messages)) {
    CallOutputs o;
    const auto i = [&] { return o.value<std::int32_t>(); };
    const MessageOutputs out{i(), i(), i(), o.text(VEL_MESSAGE_TEXT_SIZE), i(), i(), o.text(VEL_USER_SIZE)};
    const std::int32_t status = q.messageInfo(h, m.index, out);
    // The count is of the records inside the file: each one reads.
    if (m.valid) {
      QM_FUZZ_CHECK(status == VEL_STATUS_OK && o.textsPadded());
    } else {
      QM_FUZZ_CHECK(status == VEL_STATUS_OUT_OF_RANGE && o.untouched());
    }
  }
}

void readAlarms(VelQueries& q, std::uint32_t h, const Announced& a) {
  for (const IndexProbe& r : indexProbes(a.alarms)) {
    CallOutputs o;
    const auto i = [&] { return o.value<std::int32_t>(); };
    const AlarmOutputs out{i(), i(), i(), i(), i(), i(), i(), i(), i()};
    const std::int32_t status = q.alarmInfo(h, r.index, out);
    if (r.valid) {
      // A valid alarm's channel is either -1 or an index inside the channel table.
      QM_FUZZ_CHECK(status == VEL_STATUS_OK && *out.channel >= -1 && *out.channel < a.channels);
    } else {
      QM_FUZZ_CHECK(status == VEL_STATUS_OUT_OF_RANGE && o.untouched());
    }
  }
}

// One place of a group: the channel's table index, or -1 and nothing else written.
bool readPlace(VelQueries& q, std::uint32_t h, std::int32_t group, std::int32_t place, const Announced& a) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  const auto d = [&] { return o.value<double>(); };
  const GroupPlaceOutputs out{i(), i(), d(), d(), o.value<std::int16_t>(), o.value<std::int16_t>(), i(), i(), d(),
                              d(), i(), i(), i()};
  QM_FUZZ_CHECK(q.groupPlaceInfo(h, group, place, out) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(*out.channel >= -1 && *out.channel < a.channels);
  if (*out.channel == -1) {
    // Some outputs of an empty place are checked for staying unwritten: its fields are not filled
    // in.
    QM_FUZZ_CHECK(untouched(out.one) && untouched(out.scaleLow) && untouched(out.zoneLow) &&
                  untouched(out.mark1Shown) && untouched(out.mark2Value) && untouched(out.logScale));
    return false;
  }
  QM_FUZZ_CHECK(*out.one == 1 && (*out.logScale == 0 || *out.logScale == 1));
  QM_FUZZ_CHECK(*out.displayFlag == 0 || *out.displayFlag == 1);
  for (auto [shown, value] :
       {std::pair{*out.mark1Shown, *out.mark1Value}, std::pair{*out.mark2Shown, *out.mark2Value}}) {
    QM_FUZZ_CHECK(shown == 0 || shown == 1);
    // A mark not shown, also every mark on a zone with equal ends, is 0.0.
    if (shown == 0 || *out.zoneLow == *out.zoneHigh) QM_FUZZ_CHECK(shown == 0 && value == 0.0);
  }
  return true;
}

// The group and place counts must match the layout's constants. A bad group index still answers
// OK, with an empty place count, a name starting "Group" and place 0 empty. For a valid group, the
// places naming a channel may not outnumber its count. Bad places are probed in group 0.
void readGroups(VelQueries& q, std::uint32_t h, const FileFacts& facts, const Announced& a) {
  CallOutputs o;
  std::int32_t* groups = o.value<std::int32_t>();
  std::int32_t* places = o.value<std::int32_t>();
  QM_FUZZ_CHECK(q.groupNum(h, groups, places) == VEL_STATUS_OK);
  QM_FUZZ_CHECK(*groups == (facts.extended ? kExtendedGroups : kStandardGroups) && *places == kPlaces);

  for (const IndexProbe& g : indexProbes(*groups)) {
    CallOutputs info;
    char* name = info.text(VEL_GROUP_NAME_SIZE);
    std::int32_t* count = info.value<std::int32_t>();
    QM_FUZZ_CHECK(q.groupInfo(h, g.index, name, count) == VEL_STATUS_OK && info.textsPadded());
    QM_FUZZ_CHECK(*count >= 0 && *count <= kPlaces);
    if (!g.valid) {
      QM_FUZZ_CHECK(*count == 0 && startsWith(name, "Group"));
      QM_FUZZ_CHECK(!readPlace(q, h, g.index, 0, a));
      continue;
    }
    // Every used place that names a known channel counts.
    std::int32_t shown = 0;
    for (std::int32_t p = 0; p < kPlaces; ++p) shown += readPlace(q, h, g.index, p, a) ? 1 : 0;
    QM_FUZZ_CHECK(shown <= *count);
  }
  for (const IndexProbe& p : indexProbes(kPlaces)) {
    if (!p.valid) QM_FUZZ_CHECK(!readPlace(q, h, 0, p.index, a));
  }
}

}  // namespace

// Runs readInfo first because its counts bound every later probe, and readChannels before the data
// and alarm-bit reads that use its list. Returns the trigger seconds, then the first and last
// records' seconds.
std::vector<std::int32_t> readOpenFile(VelQueries& q, std::uint32_t handle, const FileFacts& facts) {
  const Announced a = readInfo(q, handle, facts);
  readInfo2(q, handle, facts);
  readConnect(q, handle, facts, a);
  const std::vector<ReadChannel> channels = readChannels(q, handle, a);
  readBlocks(q, handle, a);
  readTimes(q, handle, a);
  readData(q, handle, facts, a, channels);
  readAlarmBits(q, handle, a, channels);
  readMessages(q, handle, a);
  readAlarms(q, handle, a);
  readGroups(q, handle, facts, a);
  return {a.triggerSeconds, readTime(q, handle, 0).seconds, readTime(q, handle, a.records - 1).seconds};
}

// Checks a handle with no file: every query must answer NO_FILE and leave every output untouched,
// then close must succeed. One text buffer of the largest text size serves every text output. The
// 16-byte buffer serves the alarm types, data values and alarm bits.
void readWithDeadHandle(VelQueries& q, std::uint32_t h) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  const auto d = [&] { return o.value<double>(); };
  const auto s = [&] { return o.value<std::int16_t>(); };
  char* text = o.text(VEL_COMMENT_SIZE);  // the largest text, shared by every text output
  std::uint8_t* bytes = o.value<std::uint8_t>(4 * sizeof(std::int32_t));

  const ConnectOutputs connect{text, i(), i(), i(), i(), i(), i(), i(), i(), i(), i()};
  QM_FUZZ_CHECK(q.connect(h, connect) == VEL_STATUS_NO_FILE);
  const InfoOutputs info{i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), i(), text, i(), i(), i()};
  QM_FUZZ_CHECK(q.info(h, info) == VEL_STATUS_NO_FILE);
  const Info2Outputs info2{text, i(),  i(),  i(),  s(), text, i(), i(), i(),  i(),  i(),  text, i(), text, i(),
                           text, text, text, text, s(), text, i(), i(), text, text, text, i(),  i(), i(),  i()};
  QM_FUZZ_CHECK(q.info2(h, s(), info2) == VEL_STATUS_NO_FILE);
  const ChannelOutputs channel{i(), i(), text, text, text, text, i(), d(), d(), i(), i(), i(), i(), i()};
  QM_FUZZ_CHECK(q.channelInfo(h, 0, channel) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.channelInfo2(h, 0, channel) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.channelAlarmInfo(h, 0, i(), reinterpret_cast<std::int32_t*>(bytes), i(), d()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.blockInfo(h, 0, i(), i(), i(), i(), i()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.data(h, 0, 0, 1, i(), i(), bytes, i()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.alarmBits(h, 0, 0, 1, bytes, i()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.time(h, 0, i(), i()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.times(h, 0, 1, i(), i(), i()) == VEL_STATUS_NO_FILE);
  const MessageOutputs message{i(), i(), i(), text, i(), i(), text};
  QM_FUZZ_CHECK(q.messageInfo(h, 0, message) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.groupNum(h, i(), i()) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(q.groupInfo(h, 0, text, i()) == VEL_STATUS_NO_FILE);
  const GroupPlaceOutputs place{i(), i(), d(), d(), s(), s(), i(), i(), d(), d(), i(), i(), i()};
  QM_FUZZ_CHECK(q.groupPlaceInfo(h, 0, 0, place) == VEL_STATUS_NO_FILE);
  const AlarmOutputs alarm{i(), i(), i(), i(), i(), i(), i(), i(), i()};
  QM_FUZZ_CHECK(q.alarmInfo(h, 0, alarm) == VEL_STATUS_NO_FILE);
  QM_FUZZ_CHECK(o.untouched());
  QM_FUZZ_CHECK(q.close(h) == VEL_STATUS_OK);
}

}  // namespace qm::readers::vel::fuzz
