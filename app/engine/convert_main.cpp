#include "app/engine/convert_main.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/engine/frame/message_loop.h"
#include "app/engine/names/output_names.h"
#include "app/engine/names/target_names.h"
#include "app/services/helpers/clock_text.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/event_log_gate.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_file.h"
#include "app/services/options/option_values.h"
#include "app/services/files/path_tests.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/status_list.h"
#include "app/services/helpers/text_helpers.h"

namespace qm::engine {
namespace {

using services::Cls_APIFile;

constexpr char kProcedure[] = "fkt_convertmain of Modul mod_convert_main";
constexpr std::int32_t kEventInformation = 2;
constexpr std::int32_t kAlertSeconds = 4;
constexpr std::uint32_t kAlreadyConvertedColour = 0xC0FFFF;  // RGB(255, 255, 192) as 0x00BBGGRR
constexpr char kLineEnd[] = "\r\n";
constexpr char kDoneListSeparator[] = "    ";
constexpr char kDefaultAlarmSuffix[] = "_AL_ML";
constexpr char kSeparator = '/';
constexpr int kTemporaryFolder = 2;
// Shorter folder texts (empty, or a lone drive on the original platform)
// mean "the target folder".
constexpr std::size_t kShortestBackupFolder = 3;

// Source handling by [file] binfilemodus.
constexpr double kMoveSource = 0;
constexpr double kDeleteSource = 1;
constexpr double kKeepAndList = 2;

std::string withSeparator(std::string folder) {
  if (!folder.ends_with(kSeparator)) folder += kSeparator;
  return folder;
}

std::string numberText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The folder part of a path with its final "/"; empty for a bare name.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind(kSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool climbsOut(const std::string& subPath) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = subPath.find(kSeparator, start);
    if (subPath.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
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
  }
  ~PrintWatch() { engine_.printing = saved_; }
  PrintWatch(const PrintWatch&) = delete;
  PrintWatch& operator=(const PrintWatch&) = delete;

  bool submitted() const { return submitted_; }

 private:
  PrintTextFile watched(const PrintTextFile& print) {
    if (!print) return print;
    return [this, print](const std::string& path, std::int32_t orientation) {
      const bool submitted = print(path, orientation);
      submitted_ = submitted_ || submitted;
      return submitted;
    };
  }

  EngineContext& engine_;
  ReportPrinting saved_;
  bool submitted_ = false;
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
        interactive_(interactive) {}

  ConvertOutcome run() {
    services::Trap trap(context_, kProcedure);
    try {
      trap.step(10);
      sourceFileName_ = Cls_APIFile::GetFileName(sourcePath_);
      trap.step(20);
      if (endsAsListed()) return ConvertOutcome::SkippedAsListed;
      trap.step(30);
      context_.timer.Calibrieren();
      context_.timer.Start();
      // Only the template run of this very call may keep the source in place.
      context_.runtime.excellost = false;
      trap.step(40);
      services::fkt_OptionChanged(context_);
      trap.step(50);
      const FamilyConverters& family = converterOf();
      trap.step(60);
      fkt_convertfilename(engine_, converters_, sourcePath_);
      trap.step(70);
      if (const auto folder = unusableFolder()) {
        services::sub_errorlog(context_, services::fkt_translatemsg(context_, "Pathnotexist") + " " + *folder, "");
        return ConvertOutcome::PathMissing;
      }
      trap.step(80);
      status(services::fkt_translatemsg(context_, "startconverting"));
      trap.step(90);
      targetFolder_ = withSeparator(options_.targetpath);
      backupFolder_ = withSeparator(options_.targetpathsourcefile.size() < kShortestBackupFolder
                                        ? targetFolder_
                                        : options_.targetpathsourcefile);
      trap.step(100);
      chooseTargetBase();
      trap.step(110);
      bool outputsFinal = true;
      if (options_.noconversion == 0) outputsFinal = convert(family);
      const bool failed = result_ >= 1 || !outputsFinal;
      trap.step(120);
      handleSource(failed);
      trap.step(130);
      status(services::fkt_translatemsg(context_, "finished"));
      context_.timer.Halt();
      services::fkt_lststatus(context_, services::fkt_translatemsg(context_, "time") + runTime());
      return failed ? ConvertOutcome::Failed : ConvertOutcome::Converted;
    } catch (...) {
      trap.report();
      context_.timer.Halt();
      services::fkt_lststatus(context_, services::fkt_translatemsg(context_, "time") + " error: " + runTime());
      return ConvertOutcome::Failed;
    }
  }

 private:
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
    if (options_.noconversion == 0 && !outputKind(options_.targetformat)) {
      throw std::invalid_argument("no converter for the output kind " + numberText(options_.targetformat));
    }
    return converters_.of(*family);
  }

  // Target and backup folder: expanded from their templates when the target
  // template holds a token, made when missing. Names the one of the two that
  // is missing and cannot be made, or leaves its template's root (the
  // template itself when it expands to nothing); nothing when both are ready.
  std::optional<std::string> unusableFolder() {
    if (climbsOut(subPath_)) return withSeparator(options_.targetpath) + subPath_;
    const bool moveSource = options_.binfilemodus == kMoveSource;
    if (options_.targetpathtemplate.find('$') != std::string::npos) {
      options_.targetpath = fkt_FormatName(context_, options_.targetpathtemplate, true);
      if (!existsOrMade(options_.targetpath)) {
        return options_.targetpath.empty() ? options_.targetpathtemplate : options_.targetpath;
      }
      if (moveSource) {
        options_.targetpathsourcefile = fkt_FormatName(context_, options_.targetpathsourcefiletemplate, true);
        // A backup template that expands to nothing usable must not send the
        // sources into the target folder instead.
        if (options_.targetpathsourcefiletemplate.size() >= kShortestBackupFolder &&
            options_.targetpathsourcefile.size() < kShortestBackupFolder) {
          return options_.targetpathsourcefiletemplate;
        }
      }
    } else if (!services::fkt_direxists(options_.targetpath)) {
      return options_.targetpath;
    }
    if (!moveSource || options_.targetpathsourcefile.size() < kShortestBackupFolder ||
        existsOrMade(options_.targetpathsourcefile)) {
      return std::nullopt;
    }
    return options_.targetpathsourcefile;
  }

  bool existsOrMade(const std::string& folder) {
    return services::fkt_direxists(folder) || files_.MakeFolderPath(folder);
  }

  void chooseTargetBase() {
    namePart_ = fkt_FormatName(context_, options_.targetnameformat, false);
    if (context_.startup.FDA) {
      // Print-only mode: the output goes to the temporary folder.
      targetBase_ = Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder) + kSeparator + namePart_;
      return;
    }
    targetBase_ = targetFolder_ + subPath_ + namePart_;
    if (!targetName_.empty()) targetBase_ = targetName_;
    if (!subPath_.empty() && !services::fkt_direxists(targetFolder_ + subPath_)) {
      files_.MakeFolderPath(targetFolder_ + subPath_);
    }
  }

  // Output kinds 0 to 3; true when every output stands under its final name.
  bool convert(const FamilyConverters& family) {
    services::sub_eventlog(context_, "convert file: " + sourcePath_, kEventInformation);
    const std::int32_t kind = *outputKind(options_.targetformat);
    OutputNaming naming;
    naming.kind = kind;
    naming.explicitTarget = !targetName_.empty() && !context_.startup.FDA;
    naming.fileextension = options_.fileextension;
    if (kind == kKindTemplate) {
      naming.workbookExtension =
          converters_.workbooks.GetExcelTargetFormat(engine_, options_.excelsourcefile, options_.runexcelmakro != 0);
      if (services::optionNumber(options_.excelsourcefilealarmseparate) == 1 &&
          (options_.alarminclusive || options_.messageinclusive)) {
        naming.alarmSuffix =
            services::fkt_validfilename(options_.almlsuffix.empty() ? kDefaultAlarmSuffix : options_.almlsuffix, false);
      }
    }
    targetBase_ = freeTargetBase(naming, targetBase_);
    const std::vector<OutputFile> outputs = outputFiles(naming, targetBase_);

    PrintWatch prints(engine_);
    const OutputFile& main = outputs.front();
    if (kind == kKindTemplate) converters_.workbooks.fkt_exceltemplate(engine_, options_.excelsourcefile, main.written);
    if (!context_.startup.FDA || kind == kKindCustomerText) services::fkt_lststatus(context_, main.written);
    letMessagesRun(context_.runtime);
    result_ = converterFor(family, kind)(engine_, sourcePath_, targetBase_, interactive_);
    // Only a report that went to a printer may go; a customer text always stays.
    const bool deleteReport = options_.delreportfile && kind != kKindCustomerText && prints.submitted();
    bool outputsFinal = finish(main, result_, deleteReport);

    if (naming.alarmSuffix) {
      const OutputFile& alarms = outputs.back();
      converters_.workbooks.fkt_exceltemplate(engine_, options_.excelsourcefilealarm, alarms.written);
      if (!context_.startup.FDA) services::fkt_lststatus(context_, alarms.written);
      letMessagesRun(context_.runtime);
      const std::int16_t alarmResult =
          family.templateAlarms(engine_, sourcePath_, targetBase_ + *naming.alarmSuffix, false);
      outputsFinal = finish(alarms, alarmResult, deleteReport) && outputsFinal;
      result_ = std::max(result_, alarmResult);  // the worse of the two
    }
    return outputsFinal;
  }

  const ConverterFunction& converterFor(const FamilyConverters& family, std::int32_t kind) const {
    switch (kind) {
      case kKindTemplate: return family.templateMain;
      case kKindCustomerText: return converters_.customerExport;
      default: return family.direct;
    }
  }

  // The output's final or ".Error." name; true when it stands under its final name.
  bool finish(const OutputFile& output, std::int16_t result, bool deleteReport) {
    if (result >= 1) {
      std::string failedName = output.failed;
      files_.RenameFile(output.written, failedName);
      return false;
    }
    std::string finalName = output.final;
    if (output.written != output.final && !files_.RenameFile(output.written, finalName)) return false;
    if (!files_.FileExists(finalName)) return false;
    if (deleteReport) files_.DeleteComfort(finalName, false);
    return true;
  }

  // Moves, deletes or keeps the source. A source whose conversion failed is
  // never moved or deleted: it stays, renamed with the error suffix.
  void handleSource(bool failed) {
    if (context_.startup.DEBUG) return;
    if (context_.runtime.excellost && options_.targetformat == kKindTemplate && options_.noconversion == 0) return;
    const double mode = options_.binfilemodus;
    if (mode != kMoveSource && mode != kDeleteSource && mode != kKeepAndList) return;
    const std::string errorSuffix = failed ? ".Error." + sourceExtension_ : std::string();
    const bool patternNamed =
        options_.targetname == 1 && services::optionNumber(options_.sourcenamesametarget) == 1;
    const std::string patternName = namePart_ + "." + sourceExtension_;

    if (mode == kMoveSource && !failed) {
      status(services::fkt_translatemsg(context_, "movefile"));
      const std::string backup = backupFolder_ + subPath_;
      if (!services::fkt_direxists(backup)) files_.MakeFolderPath(backup);
      files_.MoveFile(sourcePath_, backup + (patternNamed ? patternName : sourceFileName_));
      return;
    }
    if (mode == kDeleteSource && !failed) {
      status(services::fkt_translatemsg(context_, "deletefile"));
      files_.DeleteComfort(sourcePath_, false);
      return;
    }

    std::string current = sourcePath_;
    if (failed) renameSource(current, sourcePath_ + errorSuffix);
    if (patternNamed) {
      renameSource(current, folderOf(sourcePath_) + patternName + errorSuffix);
    }
    if (mode != kKeepAndList || alertShown_) return;
    // Both names the kept source may bear; the one it bears now as it is on disk.
    const std::string currentName = Cls_APIFile::GetFileName(current);
    const std::string line = (patternNamed ? sourceFileName_ + errorSuffix : currentName) + kDoneListSeparator +
                             (patternNamed ? currentName : patternName + errorSuffix) + kLineEnd;
    donelist::fkt_AddToFile(doneListPath(), line, doneListReport());
  }

  void renameSource(std::string& current, std::string target) {
    if (target == current) return;
    if (files_.RenameFile(current, target)) current = target;
  }

  void status(const std::string& text) {
    services::fkt_lststatus(context_, text);
    letMessagesRun(context_.runtime);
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

  std::string sourceFileName_;
  std::string sourceExtension_;
  std::string targetFolder_;
  std::string backupFolder_;
  std::string namePart_;
  std::string targetBase_;
  std::int16_t result_ = 0;
  bool alertShown_ = false;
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
