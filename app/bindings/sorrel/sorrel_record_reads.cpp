// SorrelGetChDataInfo, SorrelGetAlarmInfo and SorrelGetEventInfo: one
// channel head, one alarm record or one message of a Sorrel file.
#include <charconv>
#include <limits>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/sorrel/sorrel_code_texts.h"
#include "app/bindings/sorrel/sorrel_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// Character caps for the channel and message texts, each applied through filtered or
// trimmedFiltered below.
constexpr std::size_t kIdentifierWidth = 32;
constexpr std::size_t kTagWidth = 32;
constexpr std::size_t kUnitWidth = 6;
constexpr std::size_t kMessageTextWidth = 32;
constexpr std::size_t kMessageUserWidth = 20;

// The decimal digits of the identifier read as one number (CH007 gives 7).
std::int16_t channelNumberOf(const std::string& identifier) {
  // Digits are gathered from anywhere in the text, so CH1A2 gives 12. An identifier without digits
  // leaves this empty; from_chars then reports an error and the result is 0.
  std::string digits;
  for (const char c : identifier) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A number too large for int16, such as 40000, also gives 0, as does one beyond int32, which
  // from_chars reports as out of range.
  if (error != std::errc() || number > std::numeric_limits<std::int16_t>::max()) return 0;
  return static_cast<std::int16_t>(number);
}

}  // namespace

// Reads the head of the channel at library index Index. The lambda before the body resets head,
// and read is moved into head only after the library call succeeded.
bool DllSorrelFileAccess::SorrelGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                              SorrelChannelHead& head) {
  return fileProcedure(
      "SorrelGetChDataInfo()", hFile, FileName, false, [&] { head = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        SorrelChannelHead read;
        LibraryText identifier(SORREL_CHANNEL_ID_SIZE), tag(SORREL_TAG_SIZE), unit(SORREL_UNIT_SIZE);
        // The library writes kind, value type, decimals, scales, colour and the log settings
        // straight into read.
        if (functions_.DllSorrelGetChannelInfo(file.handle(), Index, &read.kind, &read.valueType, identifier.blank(),
                                               tag.blank(), unit.blank(), &read.decimals, &read.scaleLow,
                                               &read.scaleHigh, &read.colour, &read.logFlag, &read.scaleKind,
                                               &read.logLow, &read.logHigh) != SORREL_STATUS_OK) {
          return false;
        }
        read.identifier = filtered(identifier, kIdentifierWidth);
        // The number comes from the already cut identifier, so digits past 32 characters never
        // count.
        read.number = channelNumberOf(read.identifier);
        // Tag and unit read as if from blank-filled buffers: padded to their widths.
        read.tag = filtered(tag, kTagWidth, ' ');
        read.unit = filtered(unit, kUnitWidth, ' ');
        head = std::move(read);
        return true;
      });
}

// Unlike the other two readers, this one opens the file itself through procedure and reader.
bool DllSorrelFileAccess::SorrelGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                             SorrelAlarm& alarm) {
  return procedure(
      "SorrelGetAlarmInfo()", false, [&] { alarm = {}; },
      [&](services::Trap& trap) {
        std::int32_t channel = 0, position = 0, seconds = 0, ms = 0, levelBit = 0, type = 0, status = 0;
        {
          // The inner block ends the reader's lifetime before the texts are built, so the file is
          // held only for the library call.
          const ScopedReader file = reader(hFile, FileName);
          if (!file.isOpen()) return false;
          trap.step(20);
          if (functions_.DllSorrelGetAlarmEventData(file.handle(), Index, &channel, &position, &seconds, &ms, &levelBit,
                                                    &type, &status) != SORREL_STATUS_OK) {
            return false;
          }
        }
        trap.step(30);
        SorrelAlarm read;
        // Library channels count from 0, so 0 becomes 1 and 5 becomes 6; any negative channel
        // gives 0.
        read.channel = channel < 0 ? 0 : channel + 1;  // -1: every channel
        read.position = position;
        // The level comes from the library's level bit, through sorrelAlarmLevel.
        read.level = sorrelAlarmLevel(levelBit);
        const TimeTexts at =
            SorrelTimeText(functions_.DllSorreltoDateTime, RecorderTimeFormat(context_.regionalSettings), seconds, ms);
        read.date = at.dateText;
        read.clock = at.clockMsText;
        // One lookup gives both the long and the short type text.
        SorrelAlarmTypeTexts texts = sorrelAlarmTypeTexts(type);
        read.type = std::move(texts.type);
        read.typeShort = std::move(texts.typeShort);
        read.status = sorrelAlarmStatusText(status);
        alarm = std::move(read);
        return true;
      });
}

// Reads message Index with two time pairs; the first goes to date and clock, the second to
// storedDate and storedClock.
bool DllSorrelFileAccess::SorrelGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                             SorrelMessage& message) {
  return fileProcedure(
      "SorrelGetEventInfo()", hFile, FileName, false, [&] { message = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        SorrelMessage read;
        LibraryText user(SORREL_USER_SIZE), text(SORREL_MESSAGE_TEXT_SIZE);
        std::int32_t number = 0, seconds1 = 0, ms1 = 0, seconds2 = 0, ms2 = 0;
        std::int32_t groupMask[2] = {0, 0};
        if (functions_.DllSorrelGetMessage(file.handle(), Index, &read.position, user.blank(), &number, text.blank(),
                                           &read.kind, groupMask, &seconds1, &ms1, &seconds2,
                                           &ms2) != SORREL_STATUS_OK) {
          return false;
        }
        trap.step(30);
        // Library message numbers count from 0, so 0 becomes 1.
        read.number = number + 1;
        // Text and user are cut to 32 and 20 characters and trimmed, unlike the padded tag and
        // unit of channel heads.
        read.text = trimmedFiltered(text, kMessageTextWidth);
        read.user = trimmedFiltered(user, kMessageUserWidth);
        // The kind stays as a number in read.kind and is also turned into text.
        read.kindText = sorrelEntryKindText(read.kind);
        const RecorderTimeFormat format(context_.regionalSettings);
        // The pairs in the library's order: for block files the stored time comes first.
        const TimeTexts first = SorrelTimeText(functions_.DllSorreltoDateTime, format, seconds1, ms1);
        read.date = first.dateText;
        read.clock = first.clockMsText;
        const TimeTexts second = SorrelTimeText(functions_.DllSorreltoDateTime, format, seconds2, ms2);
        read.storedDate = second.dateText;
        read.storedClock = second.clockMsText;
        // Moved out only after the library call succeeded, so a failure leaves message as the
        // reset lambda left it.
        message = std::move(read);
        return true;
      });
}

}  // namespace qm::bindings
