/*
 * Builds the two sample recordings the Vel tests read, each as a VelFileDescription filled field
 * by field, and writes a built file to disk. Both builders set the description's value callback to
 * sampleValue, so the tests can recompute any record's values from one formula. writeFile passes a
 * description through buildVelFile and writeImage and returns the path as text.
 */
#include "readers/vel/tests/vel_sample_files.h"

#include "testsupport/damage.h"

namespace qm::readers::vel::test {

using testsupport::calendarStamp;
using testsupport::VelAlarmDescription;
using testsupport::VelChannelDescription;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;
using testsupport::VelGroupDescription;
using testsupport::VelMessageDescription;

std::int32_t sampleValue(std::uint32_t record, std::size_t column) {
  // Large enough to need 32 bits where a math channel can hold them.
  const std::int32_t wide = 70000 + static_cast<std::int32_t>(record) * 1000;
  // Odd columns add 50 and columns 2 and up add `wide`. For record 3, column 0 gives 300, column 1
  // gives 301 + 50 = 351, and column 2 gives 302 + 73000 = 73302. The sum record * 100 + column is
  // formed unsigned before the cast.
  return static_cast<std::int32_t>(record * 100 + column) + (column % 2 == 0 ? 0 : 50) + (column >= 2 ? wide : 0);
}

VelFileDescription standardDisplay() {
  VelFileDescription d;
  d.model = 0x10;
  d.kind = VelFileKind::Display;
  d.word10 = -5;
  d.serial = "SN-0042";
  d.fileMessage = "Line 3^ test";
  d.word60 = 7;
  d.word64 = 1234;
  d.totalWritten = 25;
  d.timeChange = 1;
  d.divideCondition = -2;
  d.startCondition = 3;
  d.blockSize = 4096;
  // With records 2 s apart and trigger position 3, the oldest kept record lies 3 * 16 = 48 eighths
  // (6 s) before the trigger stamp.
  d.triggerPosition = 3;
  d.intervalValue = 2;
  d.triggerTime = calendarStamp(2024, 3, 1, 12, 0, 0, kTriggerEighths);
  d.code293 = 2;
  d.secondIntervalCount = 3;
  d.secondIntervalUnit = 2;  // hours

  VelChannelDescription temperature;
  temperature.number = 0;
  temperature.tag = "TI101";
  temperature.unit = "^C";
  temperature.decimals = 1;
  temperature.scaleLow = -100;
  temperature.scaleHigh = 1000;
  temperature.colour = 2;
  VelChannelDescription flow;
  // The number is 30 while the table index is 1, so lookups by number and by index give different
  // channels.
  flow.number = 30;
  flow.kind = testsupport::kVelMathKind;
  flow.tag = "FQ200";
  flow.unit = "m3";
  flow.decimals = 2;
  flow.scaleHigh = 50000;
  flow.colour = 5;
  flow.displayFlag = 0;
  VelChannelDescription pressure;
  pressure.number = 5;
  // Scale type 3 is the logarithmic scale that uses logLow and logHigh as exponents.
  pressure.scaleType = 3;
  pressure.scaleLow = 1;
  pressure.scaleHigh = 1000;
  pressure.logLow = -2;
  pressure.logHigh = 3;
  pressure.decimals = 0;
  pressure.colour = 15;
  d.channels = {temperature, flow, pressure};

  VelAlarmDescription high;
  high.channel = 0;
  high.level = 0;
  high.type = 1;
  high.onRecord = 18;
  high.onTime = calendarStamp(2024, 3, 1, 11, 59, 58, 3);
  high.offRecord = 20;
  high.offTime = calendarStamp(2024, 3, 1, 12, 0, 2, 5);
  // This copies channel, level and both stamps from `high`, so level 0 of channel 0 gets a second,
  // later interval with its own type and records.
  VelAlarmDescription again = high;
  again.type = 2;
  again.onRecord = 23;
  again.offRecord = 24;
  VelAlarmDescription always;
  always.channel = 30;
  always.level = 2;
  always.type = 3;
  // No records are set and the on stamp is marked invalid.
  always.onTime = testsupport::invalidVelStamp();
  VelAlarmDescription unknown;
  // No channel in the table has number 59.
  unknown.channel = 59;
  unknown.level = 1;
  unknown.type = 2;
  unknown.onRecord = 17;
  d.alarms = {high, again, always, unknown};

  // The newest message is listed first, ahead of the older one.
  VelMessageDescription newest;
  newest.text = "Start";
  newest.record = 25;
  newest.number = 0;
  newest.entryKind = 2;
  newest.user = "OP1";
  newest.time = calendarStamp(2024, 3, 1, 12, 0, 12, 6);
  VelMessageDescription older;
  older.text = "Check^";
  older.record = 17;
  older.number = 1;
  older.entryKind = 3;
  d.messages = {newest, older};

  testsupport::VelBatchDescription batch;
  batch.startedBy = 1;
  batch.startUser = "Anna";
  batch.stoppedBy = -1;
  // The stored stop user keeps its two trailing spaces.
  batch.stopUser = "Ben  ";
  batch.texts = true;
  batch.application = "Sterilise";
  batch.supervisor = "Carla";
  batch.manager = "Dirk";
  batch.name = "B-17";
  batch.number = 17;
  batch.commentUser = "Eve";
  // The middle comment is empty, so an empty entry sits between two filled ones.
  batch.comments = {"First comment", "", "Third ^ comment"};
  batch.commentTime = calendarStamp(2024, 3, 2, 8, 30, 0, 7);
  d.batch = batch;

  VelGroupDescription boiler;
  boiler.name = "Boiler";
  // The places mix an index-0 number, the math channel's number 30, number 5 and the unlisted 59.
  boiler.places = {0, 30, 5, 59};
  // Two marks are shown, at positions 50 and 120.
  boiler.marksShown = {true, true};
  boiler.markPositions = {50, 120};
  VelGroupDescription second;
  second.name = "Second";
  second.places = {5};
  d.groups = {boiler, second};

  d.recordCount = 10;
  d.oldestSlot = 4;
  d.value = sampleValue;
  return d;
}

VelFileDescription extendedFile(VelFileKind kind) {
  VelFileDescription d;
  d.layout = testsupport::VelLayoutKind::Extended;
  d.model = 0x40;
  d.kind = kind;
  d.serial = "EXT-SERIAL";
  d.fileMessage = "Extended";
  d.totalWritten = 6;
  // Unit 3 is kIntervalInMilliseconds, so intervalEighths divides the value by 125: 500 / 125 = 4.
  d.intervalUnit = 3;
  d.intervalValue = 500;  // 4 eighths
  d.triggerTime = calendarStamp(2024, 3, 1, 12, 0, 0, kTriggerEighths);
  d.tagSwitch = 1;
  d.code293 = 1;
  d.secondIntervalCount = 2;
  d.secondIntervalUnit = 1;

  const std::size_t values = kind == VelFileKind::Display ? 2 : 1;
  // Value offsets scale with the values per slot. For a display file at(13) is 26; for any other
  // kind it is 13.
  const auto at = [&](std::size_t slot) { return static_cast<std::int16_t>(slot * values); };
  VelChannelDescription external;
  external.number = 150;
  external.valueOffset = at(13);
  VelChannelDescription measuring;
  measuring.number = 99;
  measuring.valueOffset = at(1);
  VelChannelDescription math;
  math.number = 269;
  math.kind = testsupport::kVelMathKind;
  math.valueOffset = at(5);
  VelChannelDescription beyond;
  beyond.number = 300;
  beyond.valueOffset = at(9);
  VelChannelDescription negative;
  negative.number = -3;
  negative.valueOffset = at(11);
  // Table order (150, 99, 269, 300, -3) differs from offset order (slots 1, 5, 9, 11, 13). Numbers
  // 300 and -3 fall outside the channel map.
  d.channels = {external, measuring, math, beyond, negative};
  // The record padding adds bytes after the values in each record.
  d.recordPadding = 3;

  VelAlarmDescription last;
  last.channel = 269;
  last.level = 3;
  last.type = 5;
  last.onRecord = 2;
  last.offRecord = 4;
  // This interval has only a channel and a type; its level and records keep their defaults.
  VelAlarmDescription outside;
  outside.channel = 300;
  outside.type = 4;
  VelAlarmDescription first;
  first.channel = 150;
  first.level = 1;
  first.type = 7;
  first.onRecord = 5;
  // Alarms are listed 269, 300, 150, not in table order.
  d.alarms = {last, outside, first};

  VelMessageDescription a, b;
  a.text = "One";
  a.record = 1;
  b.text = "Two";
  b.record = 6;
  d.messages = {a, b};

  testsupport::VelBatchDescription batch;
  batch.startedBy = 2;
  batch.startUser = "Fay";
  batch.application = "not valid";  // no batch-texts flag
  d.batch = batch;

  VelGroupDescription lineA;
  lineA.name = "Line A";
  // The places include 300 and -3, which the map never resolves.
  lineA.places = {150, 99, 269, 300, -3};
  lineA.marksShown = {true, false};
  lineA.markPositions = {25, 0};
  VelGroupDescription unused;
  // This group keeps a name and a place but is marked not in use.
  unused.inUse = false;
  unused.name = "Unused";
  unused.places = {150};
  VelGroupDescription lineC;
  lineC.name = "Line C";
  lineC.places = {269};
  d.groups = {lineA, unused, lineC};

  d.recordCount = 6;
  d.oldestSlot = 2;
  d.value = sampleValue;
  return d;
}

std::string writeFile(const std::filesystem::path& path, const VelFileDescription& recording) {
  testsupport::writeImage(path, testsupport::buildVelFile(recording).bytes);
  return path.string();
}

}  // namespace qm::readers::vel::test
