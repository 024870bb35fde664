// TealGetAlarmInfo, TealGetEventInfo and TealGetChDataInfo: one alarm, one
// message or one channel head of a Teal file.
#include "app/bindings/core/channel_number.h"
#include "app/bindings/sorrel/sorrel_code_texts.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

// Reads alarm Index of the file that fileProcedure opens. The reset lambda sets alarm to a default
// TealAlarm, and alarm is replaced only after every output is filled, so a failing library call
// returns false with alarm still empty.
bool DllTealFileAccess::TealGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                         TealAlarm& alarm) {
  return fileProcedure(
      "TealGetAlarmInfo()", hFile, FileName, false, [&] { alarm = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::int32_t channelIndex = 0, level = 0, type = 0, onIndex = 0, onEighths = 0, offIndex = 0, offEighths = 0,
                     longForm = 0, ackIndex = 0, ackSource = 0, ackEighths = 0;
        std::uint32_t onTime = 0, offTime = 0, ackTime = 0;
        LibraryText ackUser(TEAL_ALARM_USER_SIZE);
        // The library counts channel and level from 0, and both become 1-based below. A channel
        // index of 2 with level 0 gives channel 3, level 1.
        if (functions_.DllTealgetAlarmInfo(file.handle(), Index, &channelIndex, &level, &type, &onIndex, &onTime,
                                           &onEighths, &offIndex, &offTime, &offEighths, &longForm, &ackIndex,
                                           ackUser.blank(), &ackSource, &ackTime, &ackEighths) != TEAL_STATUS_OK) {
          return false;
        }
        trap.step(30);
        TealAlarm a;
        a.channel = channelIndex + 1;
        a.level = level + 1;
        const SorrelAlarmTypeTexts types = sorrelAlarmTypeTexts(type);
        a.typeText = types.type;
        a.typeShortText = types.typeShort;
        const RecorderTimeFormat format(context_.regionalSettings);
        TealScanTimeTexts times(toDateTime_, format);
        // A negative on index is clamped, so -1 becomes record 0 while 5 stays 5. Unlike the
        // release and the acknowledgement, the on record is always given a number, even when its
        // texts come out empty.
        a.onRecord = onIndex < 0 ? 0 : onIndex;
        times.dateAndClock(onTime, onEighths, a.onDate, a.onClock);
        // A release or acknowledgement with a time shows it, one before the
        // first record the file keeps (a negative index) at record 0. Without
        // a time there is none: neither a record number nor texts.
        const auto ifAny = [&](std::int32_t index, std::uint32_t seconds, std::int32_t eighths,
                               std::optional<std::int32_t>& record, std::string& date, std::string& clock) {
          times.dateAndClock(seconds, eighths, date, clock);
          // An empty clock means TealTimeText could not make a time: a time of 0 or less, one the
          // library cannot split, or eighths outside 0 to 7. Clearing the date keeps both texts
          // empty together, and record then stays without a value, as it is on the fresh
          // TealAlarm.
          if (!clock.empty()) {
            record = index < 0 ? 0 : index;
          } else {
            date.clear();
          }
        };
        ifAny(offIndex, offTime, offEighths, a.offRecord, a.offDate, a.offClock);
        ifAny(ackIndex, ackTime, ackEighths, a.ackRecord, a.ackDate, a.ackClock);
        a.ackUser = filtered(ackUser);
        alarm = std::move(a);
        return true;
      });
}

// Reads message Index the same way as an alarm. The number is shifted to start at 1, and the texts
// are trimmed and filtered.
bool DllTealFileAccess::TealGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                         TealMessage& message) {
  return fileProcedure(
      "TealGetEventInfo()", hFile, FileName, false, [&] { message = {}; },
      [&](services::Trap& trap, const ScopedReader& file) {
        std::int32_t dataIndex = 0, eighths = 0, further = 0, number = 0, inputType = 0;
        std::uint32_t time = 0;
        LibraryText text(TEAL_MESSAGE_SIZE), user(TEAL_MESSAGE_USER_SIZE);
        // Of the three integers after the text, the second carries the message number and the
        // third the input type. The fake library fills them as attributeB and attributeC.
        if (functions_.DllTealgetMessageInfo(file.handle(), Index, &dataIndex, &time, &eighths, text.blank(), &further,
                                             &number, &inputType, user.blank()) != TEAL_STATUS_OK) {
          return false;
        }
        trap.step(30);
        TealMessage m;
        m.record = dataIndex;
        // The library counts messages from 0, so library number 0 is stored as message 1.
        m.number = number + 1;
        m.text = trimmedFiltered(text);
        m.user = trimmedFiltered(user);
        m.inputType = inputType;
        m.inputTypeText = sorrelEntryKindText(inputType);
        const RecorderTimeFormat format(context_.regionalSettings);
        // The seconds are passed as a signed value. TealTimeText gives empty texts for 0 or less,
        // so a message without a time ends up with an empty date and clock.
        const TimeTexts texts = TealTimeText(toDateTime_, format, static_cast<std::int32_t>(time), eighths);
        m.date = texts.dateText;
        m.clock = texts.clockMsText;
        message = std::move(m);
        return true;
      });
}

// Returns a three-way result so a caller can step Index upward until kPastEnd.
// TEAL_STATUS_NO_CHANNEL ends the table, and any other non-OK status is kFailed.
TableRead DllTealFileAccess::TealGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                                               TealChannelHead& head) {
  return fileProcedure(
      "TealGetChDataInfo()", hFile, FileName, TableRead::kFailed, [&] { head = {}; },
      [&](services::Trap& trap, const ScopedReader& file) -> TableRead {
        // The second call gives everything the first one does, and the scale.
        TealChannelHead h;
        std::int32_t secondFlag = 0, byte45 = 0;
        std::uint32_t colour = 0;
        LibraryText name(TEAL_CHANNEL_NAME_SIZE), tag(TEAL_TAG_SIZE), unit(TEAL_UNIT_SIZE);
        // Only the second form of the call is made, because it gives the head and the scale
        // together. Most outputs are written straight into h's fields.
        const std::int32_t status = functions_.DllTealgetChDataInfo2(
            file.handle(), Index, &h.inUse, &secondFlag, name.blank(), tag.blank(), unit.blank(), &h.decimals,
            &h.scaleLow, &h.scaleHigh, &colour, &h.logScale, &h.scaleKind, &h.logLow, &h.logHigh, &byte45);
        if (status == TEAL_STATUS_NO_CHANNEL) return TableRead::kPastEnd;
        if (status != TEAL_STATUS_OK) return TableRead::kFailed;
        trap.step(30);
        // The library gives the colour as an unsigned value, and it is stored bit for bit as a
        // signed one.
        h.colour = static_cast<std::int32_t>(colour);
        h.name = trimmedFiltered(name);
        // The channel number is derived from the trimmed name, so the name must be set first.
        h.number = channelNumberOf(h.name);
        h.tag = filtered(tag);
        h.unit = filtered(unit);
        head = std::move(h);
        return TableRead::kRead;
      });
}

}  // namespace qm::bindings
