// fkt_ReadTealFileInfo: the summary of a Teal file in a page's file-information list.
#include <array>

#include "app/bindings/reentry_guard.h"
#include "app/bindings/teal_binding.h"
#include "app/services/error_report.h"
#include "app/services/list_sink.h"
#include "app/services/program_context.h"

namespace qm::bindings {
namespace {

constexpr char kCannotBeRead[] = "\tFile cannot be read!";
// Only the first three signature slots are listed, even when a file holds more; the test container
// holds four.
constexpr std::size_t kSignatures = 3;

}  // namespace

bool DllTealFileAccess::fkt_ReadTealFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ClearTealInfo(info, batch);
  std::array<TealSignature, kSignatures> signatures;
  bool readable = false;
  {
    // The reader lives only in this block, so the file is closed again before the list is built.
    const ScopedReader file = reader(0, FileName);  // one open for every read
    // The reads are joined with &&, so the first one that fails skips the rest and leaves readable
    // false; the signature loop then stops too.
    readable = file.isOpen() && TealGetInfo(file.handle(), FileName, info) &&
               TealGetBatchInfo(file.handle(), FileName, batch);
    for (std::size_t k = 0; readable && k < kSignatures; ++k) {
      readable = TealGetSignData(file.handle(), FileName, static_cast<std::int32_t>(k), signatures[k]);
    }
  }
  // Cleared on every call, so failureReported() reflects only this call; only the catch sets it
  // again.
  reported_ = false;
  services::Trap trap(context_, "fkt_ReadTealFileInfo()");
  try {
    // The guard is taken inside the try, so anything thrown while taking it is reported through
    // the trap like any other failure.
    ReentryGuard guard(busy_);
    trap.step(10);
    lst_fileinfo.clear();
    // A file that failed any read shows a single line on red, and none of the partly read fields.
    if (!readable) {
      // Shown like a damaged file, so nobody takes it for an empty recording.
      lst_fileinfo.setBackgroundColour(services::kListBackgroundRed);
      lst_fileinfo.appendLine(kCannotBeRead);
      return false;
    }
    // Only a positive crcstatus counts as damage; zero and negative values give a white list with
    // no warning line.
    const bool damaged = info.crcstatus > 0;
    if (damaged) lst_fileinfo.appendLine("\tFile damaged!");
    lst_fileinfo.setBackgroundColour(damaged ? services::kListBackgroundRed : services::kListBackgroundWhite);
    trap.step(20);
    const auto line = [&](const std::string& label, const std::string& value) {
      lst_fileinfo.appendLine(label + "\t" + value);
    };
    const auto number = [](std::int32_t value) { return std::to_string(value); };
    line("File Type: ", info.filetype);
    line("Device Type: ", info.recordertype);
    line("Serial No: ", info.serialno);
    line("File Message: ", info.filemessage);
    line("Meas. Ch. Count: ", number(info.measchannelcount));
    line("Math. Ch. Count: ", number(info.mathchannelcount));
    line("Data Count: ", number(info.validdatacount));
    line("Start Time: ", info.starttime);
    line("End Time: ", info.endtime);
    line("Ope.Log Num: ", number(info.opelogcount));
    line("Alarm Num.: ", number(info.alarmcount));
    line("Event Num.: ", number(info.eventcount));
    line("Sampling Int.: ", info.samplerate);
    line("Time Correct.: ", info.timechange);
    line("Trigger Time: ", info.triggertime);
    line("Trigger No: ", number(info.triggerpoint));
    line("Started by: ", info.startedby);
    line("Stopped by: ", info.stoppedby);
    line("Starting Cond.: ", info.startingcond);
    line("Dividing Cond.: ", info.dividingcond);
    line("Group Name: ", info.groupname);
    lst_fileinfo.appendLine(" ");
    trap.step(30);
    for (std::size_t k = 0; k < kSignatures; ++k) {
      const TealSignature& s = signatures[k];
      const std::string sign = "Sign. " + std::to_string(k + 1) + " ";
      line(sign + "Name: ", s.signer);
      line(sign + "Comment: ", s.comment);
      // Date and time are joined only when there is a date, so an empty slot shows an empty value
      // rather than a lone blank.
      line(sign + "Date: ", s.date.empty() ? std::string() : s.date + " " + s.time);
      line(sign + "HW: ", s.hardwareId);
      line(sign + "Sts.: ", s.status);
    }
    // The batch section adds ten lines (two blank ones around eight values) and only appears when
    // batchpresent is positive.
    if (batch.batchpresent > 0) {
      trap.step(40);
      lst_fileinfo.appendLine("");
      line("Header 1: ", batch.batchapplication);
      line("Header 2: ", batch.batchsupervisor);
      line("Header 3: ", batch.batchmanager);
      line("Batch Name: ", batch.batchname);
      // The label already ends in a tab and line() adds another, giving "Batch No: \t\t7".
      line("Batch No: \t", number(batch.batchno));
      line("Comment 1: ", batch.batchcomment1);
      line("Comment 2: ", batch.batchcomment2);
      line("Comment 3: ", batch.batchcomment3);
      lst_fileinfo.appendLine("");
    }
    return true;
  } catch (...) {
    reported_ = true;
    trap.report();
    return false;
  }
}

}  // namespace qm::bindings
