#include "app/engine/convert_main.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/engine/folders/conversion_folders.h"
#include "app/engine/frame/held_source_reads.h"
#include "app/engine/frame/message_loop.h"
#include "app/engine/names/output_claims.h"
#include "app/engine/names/output_names.h"
#include "app/engine/names/target_names.h"
#include "app/engine/source/source_handling.h"
#include "app/engine/source/step_record.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/files/ended_runs.h"
#include "app/services/helpers/clock_text.h"
#include "app/services/helpers/text_helpers.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_file.h"
#include "app/services/options/option_values.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/event_log_gate.h"
#include "app/services/reports/status_list.h"
#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/file_hold.h"
#include "platform/held_files/private_folder.h"
#include "platform/text/control_characters.h"

namespace qm::engine {
namespace {

using services::Cls_APIFile;

constexpr char kProcedure[] = "fkt_convertmain of Modul mod_convert_main";
constexpr std::int32_t kEventInformation = 2;
constexpr std::int32_t kAlertSeconds = 4;
constexpr std::uint32_t kAlreadyConvertedColour = 0xC0FFFF;  // RGB(255, 255, 192) as 0x00BBGGRR
constexpr char kLineEnd[] = "\r\n";
constexpr char kDefaultAlarmSuffix[] = "_AL_ML";
constexpr char kSeparator = '/';
constexpr int kTemporaryFolder = 2;
constexpr char kFdaFolderPrefix[] = "quillmark-";

std::string numberText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Milliseconds with two decimals and the regional decimal symbol.
std::string runTimeText(double milliseconds, const std::string& decimalSymbol) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", milliseconds);
  std::string text = digits;
  if (!decimalSymbol.empty()) {
    if (const auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, decimalSymbol);
  }
  return text + " ms";
}

// Watches the prints the converter hands to the printing, so that a report
// is deleted only when a printer took it. The printing is restored at the end.
class PrintWatch {
 public:
  explicit PrintWatch(EngineContext& engine) : engine_(engine), saved_(engine.printing) {
    engine_.printing.PrintFile = watched(saved_.PrintFile);
    engine_.printing.PrintFile2 = watched(saved_.PrintFile2);
    if (saved_.PrintPdf) {
      engine_.printing.PrintPdf = [this, print = saved_.PrintPdf](const std::string& printer,
                                                                  const std::string& path, const std::string& title) {
        const PdfPrint printed = print(printer, path, title);
        submitted_ = submitted_ || printed == PdfPrint::Submitted;
        return printed;
      };
    }
  }
  ~PrintWatch() { engine_.printing = saved_; }
  PrintWatch(const PrintWatch&) = delete;
  PrintWatch& operator=(const PrintWatch&) = delete;

  // Whether a printer took a job since the last call: asked once per output.
  bool takeSubmitted() { return std::exchange(submitted_, false); }

 private:
  PrintTextFile watched(const PrintTextFile& print) {
    if (!print) return print;
    return [this, print](const std::string& name, int fd, std::int32_t orientation) {
      const bool submitted = print(name, fd, orientation);
      submitted_ = submitted_ || submitted;
      return submitted;
    };
  }

  EngineContext& engine_;
  ReportPrinting saved_;
  bool submitted_ = false;
};

// Lends what the run's claims hold to its steps while they are held: the
// run's own checked folder to the steps that hand its workbooks to the
// office, the claimed files of the other outputs to their writers.
class LentClaims {
 public:
  LentClaims(EngineContext& engine, OutputClaims& claims) : engine_(engine) {
    engine_.runFolder = claims.runFolder();
    if (engine_.runFolder) return;
    const std::vector<OutputFile>& outputs = claims.target().files;
    for (std::size_t index = 0; index < outputs.size(); ++index) {
      engine_.outputs.hold(outputs[index].written, claims.file(index).fd());
    }
  }
  ~LentClaims() {
    engine_.runFolder = nullptr;
    engine_.outputs.release();
  }
  LentClaims(const LentClaims&) = delete;
  LentClaims& operator=(const LentClaims&) = delete;

 private:
  EngineContext& engine_;
};

class Conversion {
 public:
  Conversion(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath,
             const std::string& subPath, const std::string& targetName, bool interactive)
      : engine_(engine),
        context_(engine.program),
        options_(engine.program.options),
        converters_(converters),
        files_(engine.program),
        sourcePath_(sourcePath),
        subPath_(subPath),
        targetName_(targetName),
        interactive_(interactive),
        trap_(engine.program, kProcedure),
        folders_(engine.program, trap_, subPath, targetName) {}

  ConvertOutcome run() {
    services::Trap& trap = trap_;
    try {
      trap.step(5);
      if (refusedForAControlCharacter()) return ConvertOutcome::Failed;
      trap.step(10);
      sourceFileName_ = Cls_APIFile::GetFileName(sourcePath_);
      trap.step(15);
      // What killed runs of this user left goes first: a recording one left
      // on its way gets its name back to be held here.
      services::takeAwayEndedRuns(context_, kProcedure);
      // One conversion of a source at a time: a second run waits here, then
      // finds what the first one did.
      const platform::FileHold hold(sourcePath_, [this] { return engine_.interruptSignal() != 0; });
      if (const auto ended = unheld(hold)) return *ended;
      // A run killed once its outputs had their names left the source's step
      // to this one: the recording is not converted again.
      stepRecord_.emplace(hold.heldName(sourceFileName_).folder, hold.fd(), sourceFileName_);
      pending_ = stepRecord_->takeOver();
      originalName_ = pending_ ? pending_->original : sourceFileName_;
      trap.step(20);
      if (endsAsListed()) {
        stepRecord_->done();
        return ConvertOutcome::SkippedAsListed;
      }
      trap.step(25);
      // Every read of the source from here on, the header that names the
      // outputs too, reads the file held: never one renamed over it since.
      const HeldSourceReads reads(engine_, sourcePath_, hold.fd(), heldReadsFolder());
      trap.step(30);
      context_.timer.Calibrieren();
      context_.timer.Start();
      trap.step(40);
      services::fkt_OptionChanged(context_);
      trap.step(50);
      const FamilyConverters& family = converterOf();
      trap.step(60);
      fkt_convertfilename(engine_, converters_, sourcePath_);
      trap.step(70);
      if (const auto folder = folders_.unusableFolder()) {
        services::sub_errorlog(context_, services::fkt_translatemsg(context_, "Pathnotexist") + " " + *folder, "");
        return ConvertOutcome::PathMissing;
      }
      trap.step(80);
      showStatus(context_, services::fkt_translatemsg(context_, "startconverting"));
      trap.step(90);
      folders_.choosePaths();
      trap.step(100);
      chooseTargetBase();
      if (!folders_.foldersOpened()) return ConvertOutcome::Failed;
      // A killed run that left the step before its outputs had their names
      // left the conversion to be made again; so did one that converted
      // nothing, for a run that converts.
      if (pending_ && (!outputsNamed(*pending_, outputFolder()) ||
                       (pending_->outputs.empty() && options_.noconversion == 0))) {
        stepRecord_->done();
        pending_.reset();
        originalName_ = sourceFileName_;
        chooseTargetBase();
      }
      trap.step(110);
      const Outputs outputs = pending_                        ? (pending_->failed ? Outputs::Failed : Outputs::Final)
                              : options_.noconversion == 0 ? convert(family)
                                                           : Outputs::Final;
      const bool dropped =
          outputs == Outputs::Unnamed || outputs == Outputs::TargetFault || outputs == Outputs::SourceChanged;
      if (outputs == Outputs::Interrupted || dropped) stepRecord_->done();
      if (outputs == Outputs::Interrupted) return interrupted();
      // The target's fault or a recording written over, reported: the source
      // stays as it is, for a later run.
      if (dropped) return ConvertOutcome::Failed;
      const bool failed = outputs == Outputs::Failed;
      // Without outputs the source's step is all there is to finish.
      if (!pending_ && options_.noconversion != 0) stepRecord_->write({failed, namePart_, originalName_, {}, {}});
      trap.step(120);
      SourceHandling source(context_, trap_, *stepRecord_, doneListReport());
      const bool handled = source.handleSource(
          {hold, sourcePath_, sourceExtension_, originalName_, namePart_,
           pending_ ? pending_->backupName : std::string(), failed, alertShown_},
          {folders_.backupFolder() + subPath_, folders_.backup()});
      stepRecord_->done();
      // A record that could not take a line meanwhile left the run unrecorded.
      services::tellUnrecorded(context_, kProcedure);
      trap.step(130);
      showStatus(context_, services::fkt_translatemsg(context_, "finished"));
      context_.timer.Halt();
      services::fkt_lststatus(context_, services::fkt_translatemsg(context_, "time") + runTime());
      return failed || !handled ? ConvertOutcome::Failed : ConvertOutcome::Converted;
    } catch (...) {
      trap.report();
      context_.timer.Halt();
      services::fkt_lststatus(context_, services::fkt_translatemsg(context_, "time") + " error: " + runTime());
      return ConvertOutcome::Failed;
    }
  }

 private:
  // How the outputs ended.
  enum class Outputs {
    Final,          // under their final names
    Failed,         // a converter failed, or an output is gone: ".Error." names
    Unnamed,        // written, but the target took no name for one (reported)
    SourceChanged,  // the source changed during its read (reported): the outputs are removed
    TargetFault,    // the target failed an output (reported): the outputs are removed
    Interrupted,    // asked to end: the outputs are removed
  };

  // A control character in a name would split the done-list line and the
  // log lines that name the file: such a file is left as it is. True when
  // the source, the subfolder or the target name holds one (reported).
  bool refusedForAControlCharacter() {
    const std::pair<const char*, const std::string*> values[] = {
        {"the source ", &sourcePath_}, {"the subfolder ", &subPath_}, {"the target ", &targetName_}};
    for (const auto& [what, value] : values) {
      if (!platform::holdsControlCharacter(*value)) continue;
      trap_.fault(what + *value + " holds a control character and is not converted");
      return true;
    }
    return false;
  }

  // The outcome when the source cannot be held, nothing when it is.
  std::optional<ConvertOutcome> unheld(const platform::FileHold& hold) {
    switch (hold.state()) {
      case platform::FileHold::State::Held:
        return std::nullopt;
      case platform::FileHold::State::Gone:
        // Moved or deleted by another run that held it, or before this one
        // could take it: that run handled the file, which is no error. The
        // callers test a file a person named before they call.
        showStatus(context_, services::fkt_translatemsg(context_, "filenotexist") + " " + sourcePath_);
        return ConvertOutcome::SourceMissing;
      case platform::FileHold::State::Abandoned:
        return interrupted();
      case platform::FileHold::State::Failed:
        break;
    }
    trap_.fault("the source " + sourcePath_ + " cannot be opened", hold.error());
    return ConvertOutcome::Failed;
  }

  ConvertOutcome interrupted() {
    context_.runtime.interruptsignal = engine_.interruptSignal();
    return ConvertOutcome::Interrupted;
  }

  // The done-list check, with the options as they stand before the reload.
  // True when an unattended call ends here.
  bool endsAsListed() {
    const bool listed = donelist::fkt_CompareStringInFile(doneListPath(), sourceFileName_, doneListReport());
    if (!listed || options_.binfilemodus != kKeepAndList) return false;
    services::sub_eventlog(context_, "file already compiled: " + sourcePath_, kEventInformation);
    if (interactive_ && context_.runtime.mainwindowshown && context_.alerts) {
      alertShown_ = true;
      const std::string now =
          services::shortTimeText(*context_.platformServices.regionalProfile, services::localCalendar(context_.now()));
      context_.alerts->DisplayMessage({services::fkt_translatemsg(context_, "allreadycompiled") + kLineEnd +
                                           sourceFileName_ + kLineEnd + kLineEnd + now,
                                       kAlertSeconds, false, true, true, kAlreadyConvertedColour, false});
    }
    return !interactive_;
  }

  // A file of no family, or an output kind that no converter makes, is
  // refused before anything is written: no converter would read it.
  const FamilyConverters& converterOf() {
    sourceExtension_ = sourceExtension(sourcePath_);
    const auto family = familyOfExtension(sourceExtension_);
    if (!family) throw std::invalid_argument("no converter for the file " + sourceFileName_);
    const FamilyConverters& converters = converters_.of(*family);
    if (options_.noconversion == 0) {
      const auto kind = outputKind(options_.targetformat);
      if (!kind || !converterFor(converters, *kind)) {
        throw std::invalid_argument("no converter for the output kind " + numberText(options_.targetformat));
      }
    }
    return converters;
  }

  void chooseTargetBase() {
    // The name the outputs took when the recording was converted, for a
    // source that takes their name.
    namePart_ = pending_ ? pending_->namePart : fkt_FormatName(context_, options_.targetnameformat, false);
    if (context_.startup.FDA) {
      // Print-only mode: the output goes to a folder of this run's own in the
      // temporary folder, removed with what is left in it when the run ends.
      std::error_code error;
      auto folder = platform::PrivateFolder::create(Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder),
                                                    kFdaFolderPrefix, error);
      if (!folder) throw std::system_error(error, "no private folder for the output in the temporary folder");
      fdaFolder_.emplace(std::move(*folder));
      targetBase_ = fdaFolder_->path().string() + kSeparator + namePart_;
      return;
    }
    targetBase_ = folders_.targetFolder() + subPath_ + namePart_;
    if (!targetName_.empty()) targetBase_ = targetName_;
  }

  // The folder of the outputs as opened.
  int outputFolder() const { return fdaFolder_ ? fdaFolder_->fd() : folders_.target(); }

  // Output kinds 0 to 3.
  Outputs convert(const FamilyConverters& family) {
    services::sub_eventlog(context_, "convert file: " + sourcePath_, kEventInformation);
    const std::int32_t kind = *outputKind(options_.targetformat);
    OutputNaming naming;
    naming.kind = kind;
    naming.explicitTarget = !targetName_.empty() && !context_.startup.FDA;
    naming.fileextension = options_.fileextension;
    naming.nameLimit = fileio::nameLengthLimit(outputFolder());
    if (kind == kKindTemplate) {
      naming.workbookExtension =
          converters_.workbooks.GetExcelTargetFormat(engine_, options_.excelsourcefile, options_.runexcelmakro != 0);
      if (services::optionNumber(options_.excelsourcefilealarmseparate) == 1 &&
          (options_.alarminclusive || options_.messageinclusive)) {
        naming.alarmSuffix =
            services::fkt_validfilename(options_.almlsuffix.empty() ? kDefaultAlarmSuffix : options_.almlsuffix, false);
      }
    }
    // An output that cannot be made is the target's fault: the error ends
    // the call with its report, before the source is touched.
    OutputClaims claims(naming, outputFolder(), targetBase_, heldReadsFolder());
    targetBase_ = claims.target().base;
    const std::vector<OutputFile>& outputs = claims.target().files;
    const LentClaims lent(engine_, claims);
    // The run's folder is new: a stale lock can only lie beside a final name.
    if (kind == kKindTemplate && converters_.workbooks.removeStaleLock) {
      for (const OutputFile& output : outputs) {
        converters_.workbooks.removeStaleLock(
            platform::descriptorPath(outputFolder(), Cls_APIFile::GetFileName(output.final)));
      }
    }

    engine_.targetFault = false;
    engine_.macroFiles.clear();

    PrintWatch prints(engine_);
    const OutputFile& main = outputs.front();
    const bool workbookMade = kind != kKindTemplate || madeFromTemplate(claims, 0, options_.excelsourcefile);
    // A workbook or worksheet is named as it will be; a text output as it is written.
    if (!context_.startup.FDA || kind == kKindCustomerText) {
      services::fkt_lststatus(context_, kind == kKindTemplate || kind == kKindWorksheet ? main.final : main.written);
    }
    letMessagesRun(context_.runtime);
    result_ = workbookMade ? converterFor(family, kind)(engine_, sourcePath_, targetBase_, interactive_)
                           : std::int16_t{1};
    if (const auto dropped = afterAStep(claims, kind == kKindTemplate ? std::optional<std::size_t>(0) : std::nullopt)) {
      return *dropped;
    }
    const bool mainPrinted = prints.takeSubmitted();

    std::int16_t alarmResult = 0;
    bool alarmsPrinted = false;
    if (naming.alarmSuffix) {
      const std::size_t index = outputs.size() - 1;
      const bool alarmsMade = madeFromTemplate(claims, index, options_.excelsourcefilealarm);
      if (!context_.startup.FDA) services::fkt_lststatus(context_, outputs[index].final);
      letMessagesRun(context_.runtime);
      alarmResult =
          alarmsMade ? family.templateAlarms(engine_, sourcePath_, targetBase_ + *naming.alarmSuffix, interactive_)
                     : std::int16_t{1};
      if (const auto dropped = afterAStep(claims, index)) return *dropped;
      alarmsPrinted = prints.takeSubmitted();
    }

    // Every output of the run is whole: only now do they get their final names.
    // Only a report that went to a printer may go; a customer text always stays.
    const bool deleteReports = options_.delreportfile && kind != kKindCustomerText;
    std::vector<std::int16_t> results = {result_};
    std::vector<bool> reportsToDelete = {deleteReports && mainPrinted};
    if (naming.alarmSuffix) {
      results.push_back(alarmResult);
      reportsToDelete.push_back(deleteReports && alarmsPrinted);
      result_ = std::max(result_, alarmResult);
    }
    const Outputs ended = finish(claims, results, reportsToDelete);
    // An output that took no name leaves the ones not yet named where they
    // were written: they go, and the source is converted again whole; so do
    // all of them where the source changed as they were made.
    if (ended == Outputs::Unnamed || ended == Outputs::SourceChanged) {
      dropWritten(claims);
      return ended;
    }
    placeMacroFiles(claims, main.final);
    return ended;
  }

  // The template step for workbook `index`, into its claim; false when no
  // workbook was made (a fault of the target, reported): a filler never runs
  // on it, or the office would take the empty file for a blank workbook.
  bool madeFromTemplate(OutputClaims& claims, std::size_t index, const std::string& templatePath) {
    engine_.targetFault = !converters_.workbooks.fkt_exceltemplate(engine_, templatePath, claims.file(index));
    if (!engine_.targetFault) checkWorkbook(claims, index);
    return !engine_.targetFault;
  }

  // A workbook counts only as the file under its claimed name in the checked
  // work folder, holding data: anything else after a step is a fault of the
  // target (reported).
  void checkWorkbook(OutputClaims& claims, std::size_t index) {
    if (claims.file(index).followNotEmpty()) return;
    trap_.fault("the workbook " + claims.target().files.at(index).written +
                " is not in the work folder as the office made or saved it, or it is empty");
    engine_.targetFault = true;
  }

  // After a converter: the outputs held as they now are (the office stores a
  // workbook as a new file, which the claim takes), workbook `workbook`
  // checked; the outcome when the step ends the conversion.
  std::optional<Outputs> afterAStep(OutputClaims& claims, std::optional<std::size_t> workbook) {
    claims.follow();
    if (workbook && !engine_.targetFault && engine_.interruptSignal() == 0) checkWorkbook(claims, *workbook);
    return droppedAfterAStep(claims);
  }

  // After a fault of the target or a signal every output of the run goes:
  // the source stays unlisted and is converted again whole. Nothing when
  // the step left the outputs to go on.
  std::optional<Outputs> droppedAfterAStep(OutputClaims& claims) {
    const bool interrupted = engine_.interruptSignal() != 0;
    if (!interrupted && !engine_.targetFault) return std::nullopt;
    dropWritten(claims);
    return interrupted ? Outputs::Interrupted : Outputs::TargetFault;
  }

  // Removes the outputs still under their written names; the files and
  // folders the macro saved go with the run's folder.
  void dropWritten(OutputClaims& claims) { claims.discard(); }

  // What the macro saved beside its workbook, files and folders with what
  // they hold and links as links, goes beside the final workbook, under its
  // own name or numbered as an output is: the very entries it saved,
  // nothing put under their names since. What cannot be moved (a FIFO) is
  // named in one report and goes with the run's folder; the workbooks are
  // delivered, so the conversion stands.
  void placeMacroFiles(const OutputClaims& claims, const std::string& finalWorkbook) {
    const platform::PrivateFolder* folder = claims.runFolder();
    if (!folder) return;
    const std::string targetFolder =
        finalWorkbook.substr(0, finalWorkbook.size() - Cls_APIFile::GetFileName(finalWorkbook).size());
    std::string unmoved;
    std::error_code firstReason;
    for (const platform::FolderEntry& entry : engine_.macroFiles) {
      std::string target = targetFolder + entry.name;
      const bool moved = files_.RenameFile(outputFolder(), target, [&](const std::string& to) {
        return folder->moveOut(entry, outputFolder(), Cls_APIFile::GetFileName(to));
      });
      if (moved) continue;
      if (unmoved.empty()) firstReason = files_.LastError();
      unmoved += (unmoved.empty() ? "" : ", ") + entry.name;
      if (entry.kind == platform::FolderEntry::Kind::Other) unmoved += " (no file, folder or link)";
    }
    if (unmoved.empty()) return;
    trap_.fault("the files and folders " + unmoved + " that the macro saved in " + folder->path().string() +
                    " cannot be moved to " + targetFolder,
                firstReason);
  }

  const ConverterFunction& converterFor(const FamilyConverters& family, std::int32_t kind) const {
    switch (kind) {
      case kKindTemplate: return family.templateMain;
      case kKindCustomerText: return converters_.customerExport;
      default: return family.direct;
    }
  }

  // Gives each output its final name, or its ".Error." name where its
  // result failed, through its claim, so that the name reached by path plays
  // no part; all of one number. The report of output `i` goes where
  // `deleteReport[i]` says it was printed.
  Outputs finish(OutputClaims& claims, const std::vector<std::int16_t>& results,
                 const std::vector<bool>& deleteReport) {
    // Outputs made while the recording was written over may hold parts of
    // both: none gets a name.
    if (!unchangedSinceRead(*stepRecord_, trap_, sourcePath_)) return Outputs::SourceChanged;
    std::vector<bool> failed;
    for (const std::int16_t result : results) failed.push_back(result >= 1);
    // From the first name on, the source's step is the run's to finish: a
    // killed run's is finished by the next run once these outputs are named.
    SourceStep step{std::find(failed.begin(), failed.end(), true) != failed.end(), namePart_, originalName_, {}, {}};
    for (std::size_t index = 0; index < failed.size(); ++index) {
      step.outputs.push_back(outputIdentity(claims.file(index).fd()));
    }
    stepRecord_->write(step);
    std::vector<std::string> named;
    const std::error_code error = claims.name(failed, named);
    // The printed report as the run wrote it, never a file put under its name since.
    for (std::size_t index = 0; index < named.size(); ++index) {
      if (!failed[index] && deleteReport[index]) claims.removeName(index, named[index]);
    }
    if (error) {
      const OutputFile& output = claims.target().files.at(named.size());
      trap_.fault("the output " + output.written + " cannot be renamed to " +
                      (failed[named.size()] ? output.failed : output.final),
                  error);
      return Outputs::Unnamed;
    }
    return std::find(failed.begin(), failed.end(), true) != failed.end() ? Outputs::Failed : Outputs::Final;
  }


  std::string runTime() const { return runTimeText(context_.timer.RunTime(), context_.startup.DecimalSymbol); }

  std::string doneListPath() const { return donelist::doneListPath(context_.program.folder); }

  donelist::DoneListErrorReport doneListReport() {
    return [this](const std::string& procedure) {
      services::sub_errorlog(context_, procedure, "", services::currentError(0));
    };
  }

  EngineContext& engine_;
  services::ProgramContext& context_;
  services::OptionFileSettings& options_;
  const ConverterTable& converters_;
  Cls_APIFile files_;
  const std::string& sourcePath_;
  const std::string& subPath_;
  const std::string& targetName_;
  const bool interactive_;
  services::Trap trap_;
  ConversionFolders folders_;

  std::string sourceFileName_;
  std::string sourceExtension_;
  std::string namePart_;
  std::string targetBase_;
  std::optional<platform::PrivateFolder> fdaFolder_;  // FDA mode: where the outputs go
  std::int16_t result_ = 0;
  bool alertShown_ = false;
  std::optional<SourceStepRecord> stepRecord_;  // the source's step while it is to come
  std::optional<SourceStep> pending_;           // the step a killed run left to this one
  std::string originalName_;                    // the source's name when it was converted

};

}  // namespace

ConvertOutcome fkt_convertmain(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath,
                               const std::string& subPath, const std::string& targetName, bool interactive) {
  return Conversion(engine, converters, sourcePath, subPath, targetName, interactive).run();
}

bool fkt_IsDataFile(services::ProgramContext& context, const std::string& path) {
  services::Trap trap(context, "fkt_IsDataFile of Modul mod_convert_main");
  try {
    const std::string extension = sourceExtension(path);
    letMessagesRun(context.runtime);
    return familyOfExtension(extension).has_value();
  } catch (...) {
    trap.report();
    return false;
  }
}

}  // namespace qm::engine
