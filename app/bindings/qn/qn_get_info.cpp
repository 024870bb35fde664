// QNGetInfo: the header of a QN file with the runs of its channels' sampling
// intervals.
#include <algorithm>
#include <optional>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_code_texts.h"
#include "app/bindings/qn/qn_header.h"
#include "app/bindings/qn/qn_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// Counts above INT32_MAX wrap to negative values, for example 0x80000000 becomes -2147483648.
std::int32_t asInt32(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

// Runs readInfo inside procedure, with false as the answer and a reset of info as the clean-up
// step.
bool DllQNFileAccess::QNGetInfo(std::uint32_t hFile, const std::string& FileName, QNFileInfo& info) {
  return procedure(
      "QNGetInfo()", false, [&] { info = {}; }, [&](services::Trap&) { return readInfo(hFile, FileName, info); });
}

// fkt_ReadQNFileInfo also calls this directly. It catches every exception itself, reports it
// through its own trap and sets reported_.
bool DllQNFileAccess::readInfo(std::uint32_t hFile, const std::string& FileName, QNFileInfo& info) {
  // The reset comes first, so every early false leaves info empty.
  info = {};
  services::Trap trap(context_, "QNGetInfo()");
  try {
    trap.step(10);
    const ScopedReader file = reader(hFile, FileName);
    if (!file.isOpen()) return false;
    const std::uint32_t handle = file.handle();
    const std::optional<QNHeaderValues> header = readQNHeader(functions_, handle);
    if (!header) return false;

    trap.step(20);
    info.filemessage = commentText(handle, header->commentLength);

    trap.step(30);
    info.filetype = qnFileTypeText(header->fileType);
    // The status passes through int16, so 0xFFFF becomes -1, and unless a table names -1 its text
    // is "--1-".
    info.filestatus = qnFileStatusText(static_cast<std::int16_t>(header->fileStatus));
    info.post = qnPostText(asInt32(header->postProcessing));
    info.creator = qnCreatorText(asInt32(header->creator));
    // The recorder type shown is the creator text itself.
    info.recordertype = info.creator;
    info.measchannelcount = asInt32(header->channelCount);
    info.eventcount = asInt32(header->markCount);

    trap.step(40);
    const RecorderTimeFormat format(context_.regionalSettings);
    // QNTimeText formats with the regional settings. clockMsText carries the milliseconds.
    const TimeTexts start = QNTimeText(functions_, format, header->startSeconds, header->startMilliseconds);
    const TimeTexts end = QNTimeText(functions_, format, header->endSeconds, header->endMilliseconds);
    info.startdate = start.dateText;
    info.startclock = start.clockMsText;
    info.enddate = end.dateText;
    info.endclock = end.clockMsText;

    trap.step(50);
    info.startreason = qnStartReasonText(asInt32(header->startReason));
    info.stopreason = qnStopReasonText(asInt32(header->stopReason));
    info.groupcount = asInt32(header->groupCount);
    info.unitnum = asInt32(header->unitCount);

    trap.step(60);
    // Names are joined with " - ". Groups "A" and "B" give "A - B", and no groups give an empty
    // text.
    for (std::uint32_t group = 0; group < header->groupCount; ++group) {
      if (group > 0) info.groupname += " - ";
      info.groupname += groupNameText(handle, asInt32(group));
    }

    trap.step(70);
    // The serials of every unit are joined with "; ".
    for (std::uint32_t unit = 0; unit < header->unitCount; ++unit) {
      if (unit > 0) info.serialno += "; ";
      info.serialno += serialText(handle, asInt32(unit));
    }

    trap.step(80);
    // One entry per run of equal sampling intervals, in channel order, with
    // the data count of the run's first channel. A file without channels
    // keeps its scans in unit 0, FIFO 0. The largest count is taken over
    // every channel's FIFO, so the data read cuts none of them short.
    std::optional<std::uint32_t> lastInterval;
    // The max of 1 makes a file without channels still read one FIFO header, unit 0, FIFO 0, from
    // the zeroed indices.
    const std::uint32_t fifoReads = std::max<std::uint32_t>(header->channelCount, 1);
    for (std::uint32_t channel = 0; channel < fifoReads; ++channel) {
      std::uint32_t unitIndex = 0, fifoIndex = 0, interval = 0, dataCount = 0;
      // The || short-circuits: the channel info must fill unit and FIFO before the FIFO header is
      // read. If either call fails, the channel adds no interval and no count.
      if ((header->channelCount > 0 &&
           functions_.DllQNGetFileChannelInfo(handle, asInt32(channel), nullptr, nullptr, nullptr, nullptr, nullptr,
                                              &unitIndex, &fifoIndex, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr) != QN_STATUS_OK) ||
          functions_.DllQNGetFileFifoHeader(handle, asInt32(unitIndex), asInt32(fifoIndex), nullptr, nullptr,
                                            &interval, nullptr, &dataCount, nullptr, nullptr, nullptr, nullptr,
                                            nullptr) != QN_STATUS_OK) {
        continue;
      }
      // Every readable channel counts here, even when its interval only continues a run.
      info.maxdatacount = std::max(info.maxdatacount, asInt32(dataCount));
      // An empty optional never equals a value, so the first readable channel always opens a run.
      // Intervals 100, 100, 500, 100 give "100; 500; 100", with the counts of channels 0, 2 and 3.
      if (lastInterval == interval) continue;
      if (lastInterval) {
        info.samplerate += "; ";
        info.validdatacount += "; ";
      }
      info.samplerate += std::to_string(interval);
      info.validdatacount += std::to_string(dataCount);
      lastInterval = interval;
    }
    return true;
  } catch (...) {
    // The trap reports the last step reached, from 10 to 80.
    reported_ = true;
    trap.report();
    return false;
  }
}

}  // namespace qm::bindings
