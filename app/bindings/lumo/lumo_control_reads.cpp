// LumoGetTPVEventInfo and LumoGetCtrlModeInfo: the event and control-mode
// records that only the controller-recorders write.
#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/lumo/lumo_code_texts.h"
#include "app/bindings/lumo/lumo_time_texts.h"
#include "app/bindings/core/text_filters.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// Loop texts keep the comma beside the text set.
constexpr char kLoopTextSet[] = "\u00B0 _%()/*-+.@ 0123456789abcdefghijklmnopqrstuvwxyz-+.,";
constexpr std::size_t kLoopTextWidth = 8;

}  // namespace

// Reads event Index, turns its code bytes into kind, type and level, and turns its on and off
// times into date and clock texts. On any status other than OK, event stays as the reset lambda
// left it.
bool DllLumoFileAccess::LumoGetTPVEventInfo(const std::string& FileName, std::int32_t Index, LumoEvent& event) {
  return fileProcedure(
      "LumoGetTPVEventInfo of Modul DllLumoFileAccess", 0, FileName, false, [&] { event = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::int32_t number = 0, byte2 = 0, byte3 = 0, byte4 = 0, onIndex = 0, onEighths = 0, offIndex = 0,
                     offEighths = 0;
        std::uint32_t onTime = 0, offTime = 0;
        if (functions_.DllLumogetTPVEventInfo(file.handle(), Index, &number, &byte2, &byte3, &byte4, &onIndex, &onTime,
                                              &onEighths, &offIndex, &offTime, &offEighths) != LUMO_STATUS_OK) {
          return false;
        }
        LumoEvent e;
        // Non-positive record indices, such as -1, are stored as 0.
        e.onRecord = onIndex > 0 ? onIndex : 0;
        e.offRecord = offIndex > 0 ? offIndex : 0;
        e.kindText = lumoEventKindText(byte2);
        e.typeText = lumoEventTypeText(byte4);
        // The level is shown from 1, so byte3 0 is level 1.
        e.level = byte3 + 1;
        e.number = number;
        // Dates and clocks follow the program's regional settings, and one LumoScanTimeTexts
        // converts both the on and the off time.
        const RecorderTimeFormat format(context_.regionalSettings);
        LumoScanTimeTexts times(functions_, format);
        times.dateAndClock(onTime, onEighths, e.onDate, e.onClock);
        times.dateAndClock(offTime, offEighths, e.offDate, e.offClock);
        // Moved in only after every text is built, so a trap partway through still leaves the
        // reset event.
        event = std::move(e);
        return true;
      });
}

// Reads control-mode record Index, names its loop, turns its mode word and mode bytes into texts,
// and turns its time into date and clock texts; a failure leaves mode reset.
bool DllLumoFileAccess::LumoGetCtrlModeInfo(const std::string& FileName, std::int32_t Index, LumoControlMode& mode) {
  return fileProcedure(
      "LumoGetCtrlModeInfo of Modul DllLumoFileAccess", 0, FileName, false, [&] { mode = {}; },
      [&](services::Trap&, const ScopedReader& file) {
        std::int32_t word0 = 0, modeWord = 0, m4 = 0, m5 = 0, m6 = 0, m7 = 0, m8 = 0, m9 = 0, m10 = 0, m11 = 0, m12 = 0,
                     m13 = 0, m14 = 0, dataIndex = 0, eighths = 0;
        std::uint32_t time = 0;
        if (functions_.DllLumogetCtrlModeInfo(file.handle(), Index, &word0, &modeWord, &m4, &m5, &m6, &m7, &m8, &m9,
                                              &m10, &m11, &m12, &m13, &m14, &dataIndex, &time,
                                              &eighths) != LUMO_STATUS_OK) {
          return false;
        }
        LumoControlMode c;
        // A negative loop word marks the program record, which has no loop to look up, so its name
        // is fixed to "Program" and its comment stays empty.
        if (word0 < 0) {
          c.loopName = "Program";
        } else {
          // A loop the file does not describe keeps an empty name and comment.
          std::int32_t loopWord = 0, loopByte = 0;
          LibraryText first(LUMO_LOOP_TEXT_SIZE), second(LUMO_LOOP_TEXT_SIZE);
          const std::int32_t status =
              functions_.DllLumogetLoopInfo(file.handle(), word0, &loopWord, &loopByte, first.blank(), second.blank());
          if (status == LUMO_STATUS_OK) {
            // Both loop texts are decoded from the binding's code page, then filtered to
            // kLoopTextSet.
            c.loopName = fkt_StrFilter(context_, first.decoded(codePage_, kLoopTextWidth, '\0'), kLoopTextSet, true,
                                       kTextCompare);
            c.loopComment = fkt_StrFilter(context_, second.decoded(codePage_, kLoopTextWidth, '\0'), kLoopTextSet, true,
                                          kTextCompare);
          } else if (status != LUMO_STATUS_NO_RECORD) {
            // Any status other than OK or the missing-record one fails the whole read, and mode
            // stays as the reset left it.
            return false;
          }
        }
        // Non-positive data indices are stored as 0, as for events.
        c.record = dataIndex > 0 ? dataIndex : 0;
        c.loop = word0;
        c.changeMode = lumoChangeModeText(modeWord);
        c.controlSetPoint = lumoControlSetPointText(m12);
        c.programRunReset = lumoProgramRunResetText(m4);
        c.programHold = lumoOffRunText(m5);
        c.programWait = lumoOffRunText(m6);
        c.runStop = lumoStopRunText(m7);
        c.controlStatus = lumoControlStatusText(m11);
        c.controlRunStop = lumoStopRunText(m13);
        const RecorderTimeFormat format(context_.regionalSettings);
        // The unsigned time is cast to signed for LumoTimeText, and c.clock takes its clockMsText.
        const TimeTexts texts = LumoTimeText(functions_, format, static_cast<std::int32_t>(time), eighths);
        c.date = texts.dateText;
        c.clock = texts.clockMsText;
        mode = std::move(c);
        return true;
      });
}

}  // namespace qm::bindings
