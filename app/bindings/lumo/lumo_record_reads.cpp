// LumoGetAlarmInfo and LumoGetEventInfo: one alarm or one message of a Lumo
// file.
#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/lumo/lumo_code_texts.h"
#include "app/bindings/lumo/lumo_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// The message text and user keep their first 16 characters.
constexpr std::size_t kMessageWidth = 16;

}  // namespace

// fileProcedure opens the file at slot 0; the clear lambda resets alarm to an empty record.
bool DllLumoFileAccess::LumoGetAlarmInfo(const std::string& FileName, std::int32_t Index, LumoAlarm& alarm) {
  return fileProcedure(
      "LumoGetAlarmInfo()", 0, FileName, false, [&] { alarm = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::int32_t channelIndex = 0, level = 0, type = 0, onIndex = 0, onEighths = 0, offIndex = 0, offEighths = 0,
                     longForm = 0, ackIndex = 0, ackSource = 0, ackEighths = 0;
        std::uint32_t onTime = 0, offTime = 0, ackTime = 0;
        LibraryText ackUser(LUMO_USER_SIZE);
        // One call returns every part of alarm Index; a failing status returns false and leaves
        // alarm as it was.
        if (functions_.DllLumogetAlarmInfo(file.handle(), Index, &channelIndex, &level, &type, &onIndex, &onTime,
                                           &onEighths, &offIndex, &offTime, &offEighths, &longForm, &ackIndex,
                                           ackUser.blank(), &ackSource, &ackTime, &ackEighths) != LUMO_STATUS_OK) {
          return false;
        }
        LumoAlarm a;
        // Channel index 0 becomes 1; any negative index becomes 0, meaning no channel.
        a.channel = channelIndex < 0 ? 0 : channelIndex + 1;
        a.level = level;
        const LumoAlarmTypeTexts types = lumoAlarmTypeTexts(type);
        a.typeText = types.longText;
        a.typeShortText = types.shortText;
        const RecorderTimeFormat format(context_.regionalSettings);
        // One time converter serves all three moments, each split into a date and a clock text.
        LumoScanTimeTexts times(functions_, format);
        a.onRecord = onIndex;
        times.dateAndClock(onTime, onEighths, a.onDate, a.onClock);
        a.offRecord = offIndex;
        times.dateAndClock(offTime, offEighths, a.offDate, a.offClock);
        // An acknowledgement index of 0 or below is stored as 0.
        a.ackRecord = ackIndex > 0 ? ackIndex : 0;
        times.dateAndClock(ackTime, ackEighths, a.ackDate, a.ackClock);
        // The acknowledgement action text is derived from the long-form flag.
        a.ackAction = lumoAckActionText(longForm);
        a.ackSource = lumoAckSourceText(ackSource);
        a.ackUser = filtered(ackUser);
        // alarm is replaced only after the library call succeeded.
        alarm = std::move(a);
        return true;
      });
}

// Same pattern as LumoGetAlarmInfo: clear resets message, and one library call fills it.
bool DllLumoFileAccess::LumoGetEventInfo(const std::string& FileName, std::int32_t Index, LumoMessage& message) {
  return fileProcedure(
      "LumoGetEventInfo()", 0, FileName, false, [&] { message = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::int32_t dataIndex = 0, eighths = 0, attributeA = 0, attributeB = 0, attributeC = 0;
        std::uint32_t time = 0;
        LibraryText text(LUMO_MESSAGE_SIZE), user(LUMO_USER_SIZE);
        if (functions_.DllLumogetMessageInfo(file.handle(), Index, &dataIndex, &time, &eighths, text.blank(),
                                             &attributeA, &attributeB, &attributeC, user.blank()) != LUMO_STATUS_OK) {
          return false;
        }
        LumoMessage m;
        m.record = dataIndex;
        const RecorderTimeFormat format(context_.regionalSettings);
        const TimeTexts texts = LumoTimeText(functions_, format, static_cast<std::int32_t>(time), eighths);
        m.date = texts.dateText;
        m.clock = texts.clockMsText;
        m.kindText = lumoMessageKindText(attributeC);
        // The library's attribute B starts at 0, so B = 0 gives message number 1.
        m.number = attributeB + 1;
        // Text and user each keep at most kMessageWidth (16) characters after filtering and
        // trimming.
        m.text = trimmedFiltered(text, kMessageWidth);
        m.user = trimmedFiltered(user, kMessageWidth);
        // An attribute A of 0 or below gives group 0.
        m.group = attributeA > 0 ? attributeA : 0;
        message = std::move(m);
        return true;
      });
}

}  // namespace qm::bindings
