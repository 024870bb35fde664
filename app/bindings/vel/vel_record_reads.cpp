// VelGetAlarmInfo, VelGetEventInfo and VelGetChDataInfo: one alarm, one
// message entry or one channel head of a Vel file.
#include <cctype>
#include <charconv>
#include <limits>

#include "app/bindings/vel/vel_binding.h"
#include "app/bindings/vel/vel_code_texts.h"
#include "app/bindings/vel/vel_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// The whole number after "CH" in a channel name (CH07 gives 7, CH151 151);
// 0 when there is none.
std::int16_t channelNumberOf(const std::string& name) {
  // Looks for the first "C" followed by "H", in either case. The loop stops one short of the end,
  // so name[at + 1] stays in range; "xCh07" stops at 1.
  std::size_t at = 0;
  while (at + 1 < name.size() &&
         !(std::toupper(static_cast<unsigned char>(name[at])) == 'C' &&
           std::toupper(static_cast<unsigned char>(name[at + 1])) == 'H')) {
    ++at;
  }
  // When no pair is found, the result is 0. A name shorter than two characters, including an empty
  // one, also gives 0.
  if (at + 1 >= name.size()) return 0;
  at += 2;
  std::int32_t number = 0;
  // from_chars reads digits right after "CH" and stops at the first non-digit, so "CH07x" gives 7.
  const auto [end, error] = std::from_chars(name.data() + at, name.data() + name.size(), number);
  // No digits after "CH", an overflow of int32, or a value above 32767 all give 0.
  if (error != std::errc() || number > std::numeric_limits<std::int16_t>::max()) return 0;
  return static_cast<std::int16_t>(number);
}

}  // namespace

// The reset lambda clears alarm, so a failed read leaves it empty and not holding an earlier
// alarm.
bool DllVelFileAccess::VelGetAlarmInfo(const std::string& FileName, std::int32_t Index, VelAlarm& alarm) {
  return fileProcedure(
      "VelGetAlarmInfo()", 0, FileName, false, [&] { alarm = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::int32_t channel = 0, level = 0, type = 0, onIndex = 0, onSeconds = 0, onEighths = 0, offIndex = 0,
                     offSeconds = 0, offEighths = 0;
        // Any status other than VEL_STATUS_OK ends the procedure with false, and alarm keeps its
        // reset value.
        if (functions_.DllVelgetAlarmInfoFile(file.handle(), Index, &channel, &level, &type, &onIndex, &onSeconds,
                                              &onEighths, &offIndex, &offSeconds, &offEighths) != VEL_STATUS_OK) {
          return false;
        }
        trap.step(30);
        // The record is built in a local and moved into alarm only at the end, so alarm never
        // holds a half-filled record.
        VelAlarm read;
        // The library counts channels and levels from 0 and the record from 1, so library channel
        // 0 becomes 1.
        read.channel = channel + 1;
        read.level = level + 1;
        read.onRecord = onIndex;
        // One format, built from the regional settings, serves both the on time and the off time.
        const RecorderTimeFormat format(context_.regionalSettings);
        const TimeTexts on = VelTimeText(functions_, format, onSeconds, onEighths);
        read.onDate = on.dateText;
        read.onClock = on.clockMsText;
        read.typeText = velAlarmTypeText(type);
        // An alarm still on at the end of the recording has no release time.
        if (offSeconds > 0) {
          const TimeTexts off = VelTimeText(functions_, format, offSeconds, offEighths);
          // offIndex is copied only here. For an unreleased alarm, offRecord keeps its 0 whatever
          // index the library gave.
          read.offRecord = offIndex;
          read.offDate = off.dateText;
          read.offClock = off.clockMsText;
        }
        alarm = std::move(read);
        return true;
      });
}

bool DllVelFileAccess::VelGetEventInfo(const std::string& FileName, std::int32_t Index, VelMessage& message) {
  return fileProcedure(
      "VelGetEventInfo()", 0, FileName, false, [&] { message = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::int32_t record = 0, seconds = 0, eighths = 0, number = 0, kind = 0;
        // The buffers are sized by the library's limits for the message text and the user name.
        LibraryText text(VEL_MESSAGE_TEXT_SIZE), user(VEL_USER_SIZE);
        if (functions_.DllVelgetEventInfoFile(file.handle(), Index, &record, &seconds, &eighths, text.blank(), &number,
                                              &kind, user.blank()) != VEL_STATUS_OK) {
          return false;
        }
        trap.step(30);
        VelMessage read;
        read.record = record;
        // Message numbers from the library count from 0, so 0 becomes 1.
        read.number = number + 1;
        // The text is decoded with the binding's code page, filtered, and then trimmed of blanks.
        read.text = trimmedFiltered(text);
        read.user = trimmedFiltered(user);
        // The raw code is kept beside its text, so callers can compare codes without parsing
        // texts.
        read.kindCode = kind;
        read.kindText = velMessageKindText(kind);
        // VelTimeText builds a fresh scan on each call, so nothing is cached from one entry to the
        // next.
        const TimeTexts at = VelTimeText(functions_, RecorderTimeFormat(context_.regionalSettings), seconds, eighths);
        read.date = at.dateText;
        read.clock = at.clockMsText;
        message = std::move(read);
        return true;
      });
}

// Makes two library calls, first the basic head and then the extended one with scale, colour and
// log range. Both calls must succeed for head to be filled.
bool DllVelFileAccess::VelGetChDataInfo(const std::string& FileName, std::int32_t Index, VelChannelHead& head) {
  return fileProcedure(
      "VelGetChDataInfo()", 0, FileName, false, [&] { head = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::int32_t isMath = 0, isMath2 = 0, decimals = 0, colour = 0, logScale = 0, scaleKind = 0, logLow = 0,
                     logHigh = 0;
        double scaleLow = 0, scaleHigh = 0;
        // The same buffers go to both calls. The second call overwrites them, but read has already
        // taken name, tag and unit from the first.
        LibraryText name(VEL_CHANNEL_NAME_SIZE), tag(VEL_TAG_SIZE), spare(VEL_SPARE_SIZE), unit(VEL_UNIT_SIZE);
        if (functions_.DllVelgetChDataInfoFile(file.handle(), Index, &isMath, &isMath2, name.blank(), tag.blank(),
                                               spare.blank(), unit.blank(), &decimals) != VEL_STATUS_OK) {
          return false;
        }
        VelChannelHead read;
        // Any non-zero flag counts as a computation channel.
        read.math = isMath != 0;
        read.name = filtered(name);
        // The number comes from the filtered name, so "CH07" gives 7 and a name without "CH" gives
        // 0.
        read.number = channelNumberOf(read.name);
        read.tag = filtered(tag);
        read.unit = filtered(unit);
        read.decimals = decimals;
        trap.step(30);
        // If this call fails, the procedure returns false and head keeps its reset value, even
        // though the first call succeeded.
        if (functions_.DllVelgetChDataInfo2File(file.handle(), Index, &isMath, &isMath2, name.blank(), tag.blank(),
                                                spare.blank(), unit.blank(), &decimals, &scaleLow, &scaleHigh, &colour,
                                                &logScale, &scaleKind, &logLow, &logHigh) != VEL_STATUS_OK) {
          return false;
        }
        read.scaleLow = scaleLow;
        read.scaleHigh = scaleHigh;
        read.colour = colour;
        read.logScale = logScale;
        read.scaleKind = scaleKind;
        read.logLow = logLow;
        read.logHigh = logHigh;
        head = std::move(read);
        return true;
      });
}

}  // namespace qm::bindings
