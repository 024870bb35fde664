#include "app/template/template_fill.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "app/engine/frame/message_loop.h"
#include "app/engine/names/output_names.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_values.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/status_list.h"
#include "app/template/named_cells.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStepOpened = " - Datei öffnen abgeschlossen/Starte Konvertierung...";
constexpr std::string_view kStepDamaged = " - CRC Error: Check file";
constexpr char kMacro[] = "Quillmark";
constexpr int kMainStartAttempts = 2;  // a failed start of the office is tried once more

// Ends the fill: the office has gone (its one status line is shown).
struct OfficeLost {};

// A step that failed the file, with its own words for the report.
struct FillFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that fails, in the reading's own words.
struct FileFailed {
  services::ReportedError error;
};

services::ReportedError programError(const std::string& what) {
  return {services::kProgramError, services::kProgramErrorSource, what, 0};
}

// The workbook that ends as `finalPath` as the office is handed it: its
// name in the run's own checked folder, through the folder's descriptor, so
// that renaming the folder or a link in its place changes nothing for the
// office. A fill outside a conversion has no run folder: the written path.
std::string officeWorkbook(const engine::EngineContext& engine, const std::string& finalPath) {
  if (!engine.runFolder) return engine::writtenWorkbook(finalPath);
  return engine.runFolder->descriptorPath(fs::path(finalPath).filename().string());
}

}  // namespace

std::int16_t TemplateFill::fillMain(TemplateFamily& family, const std::string& source, const std::string& target,
                                    bool force) {
  return fill(family, &family, source, target, force);
}

std::int16_t TemplateFill::fillSeparate(ListFamily& family, const std::string& source, const std::string& target,
                                        bool force) {
  return fill(family, nullptr, source, target, force);
}

std::int16_t TemplateFill::fill(ListFamily& family, TemplateFamily* mainFamily, const std::string& source,
                                const std::string& target, bool force) {
  services::ProgramContext& context = engine_.program;
  const auto& options = context.options;
  const bool main = mainFamily != nullptr;
  const Kind kind = main ? Kind::Main : Kind::Separate;
  family.reset();
  excel_.excelrunning = false;
  if (main) context.runtime.excellost = true;
  proctext_ = (main ? mainFamily->mainProcedure() : family.separateProcedure()) + "(" + source + " " + target + ")";
  steptext_ = proctext_;
  reportPrefix_ = main ? mainFamily->reportPrefix() : std::string();
  std::int16_t result = 0;
  bool refusalReported = false;
  const std::string workbook = officeWorkbook(engine_, target + excel_.targetextension);
  try {
    engine::stopIfInterrupted(engine_);
    openWorkbook(workbook, main ? kMainStartAttempts : 1, main && options.runexcelmakro);
    if (main) context.runtime.excellost = false;
    setStep(kStepOpened);
    if (main) {
      statusMessage("startconverting");
    } else {
      statusMessage("insertvalue");
    }
    letMessagesRun();
    if (!writeOpeningKeys(family, source, force)) {
      setStep(kStepDamaged);
      family.reportDamaged(!main, source, steptext_);
      result = 1;
    } else {
      if (!main) family.readListHeads([this] { setStep(engine::kStepChannelHead); });
      writeKeys(family.headerKeys(!main));
      if (main) {
        if (const auto batch = mainFamily->batchKeys(); !batch.empty()) {
          setStep(engine::kStepBatch);
          writeKeys(batch);
        }
        writeChannelsAndSamples(*mainFamily);
        if (services::optionNumber(options.excelsourcefilealarmseparate) == 0) writeLists(family, source);
        // The cells written stay; the file is not converted.
        if (const auto error = mainFamily->fileError()) throw FileFailed{*error};
        // Macro, printing and save with the first sheet in front.
        const auto front = excel_.excelapp->activateSheet(1);
        if (front.status == platform::CallStatus::Lost) excel_.lose(steptext_, front);
        stopIfLost();
        runMacro();
        statusMessage("closefile");
        letMessagesRun();
      } else {
        writeLists(family, source);
      }
      // A workbook that a signal will remove is not printed.
      engine::stopIfInterrupted(engine_);
      if (options.printfile) print(kind, workbook, target);
    }
    if (!excel_.refusedwrite.empty()) {
      report(programError(excel_.refusedwrite));
      refusalReported = true;
      result = 1;
    }
  } catch (const OfficeLost&) {
    result = 1;
  } catch (const engine::ConversionStopped&) {
    result = 1;
  } catch (const FileFailed& failed) {
    report(failed.error);
    result = 1;
  } catch (...) {
    report(services::currentError(0));
    result = 1;
  }
  family.closeSource();
  // A fill cut short by a signal is never saved, and the office gets no time
  // to close: the entry removes the workbook.
  if (engine_.interruptSignal() != 0) {
    excel_.abandon();
    return 1;
  }
  if (excel_.running()) {
    if (excel_.excelbook && !closeWorkbook(refusalReported)) result = 1;
  } else if (excel_.excelapp) {
    // Gone: nothing is saved. A good recording is not the one at fault: the
    // entry removes every workbook of the run and leaves the source as it was.
    report(programError("the office has gone"));
    if (main) context.runtime.excellost = true;
    engine_.targetFault = true;
    result = 1;
  }
  excel_.end(steptext_);
  return result;
}

void TemplateFill::openWorkbook(const std::string& path, int attempts, bool macros) {
  std::string error;
  for (int attempt = 0; attempt < attempts && !excel_.excelapp; ++attempt) {
    if (const auto failed = excel_.start(office_)) error = *failed;
  }
  if (!excel_.excelapp) {
    engine_.targetFault = true;
    throw FillFailed("the office did not start: " + error);
  }
  excel_.excelrunning = true;
  // What the office writes beside the workbook (its lock, its save files,
  // the workbook saved anew) goes with the run's folder after a kill, cut
  // save or not: noted before the office has the workbook.
  if (engine_.runFolder) {
    auto written = office_.ownFileNames();
    written.push_back(platform::namePattern(fs::path(path).filename().string()));
    engine_.runFolder->recordWritten(written);
  }
  const auto opened =
      excel_.excelapp->open(path, platform::OpenAs::Workbook, macros ? platform::Macros::On : platform::Macros::Off);
  if (opened.status == platform::CallStatus::Lost) {
    excel_.lose(steptext_, opened);
    throw OfficeLost{};
  }
  // The template step made this workbook: the office that cannot open it
  // now is kept from it by the target (a lock, a right), not by the recording.
  if (!opened.ok()) {
    engine_.targetFault = true;
    // The path is the work folder's descriptor path: the name says which.
    throw FillFailed("the workbook " + fs::path(path).filename().string() + " cannot be opened: " + opened.message);
  }
  excel_.excelbook = true;
}

bool TemplateFill::writeOpeningKeys(ListFamily& family, const std::string& source, bool force) {
  services::ProgramContext& context = engine_.program;
  writeKeys({{"filename", services::Cls_APIFile::GetFileName(source)}});
  const auto userTexts = engine::refreshUserTexts(context);
  for (std::size_t k = 0; k < userTexts.size(); ++k) {
    writeKeys({{"userdef" + std::to_string(k + 1), userTexts[k]}});
  }
  writeKeys({{"software", engine::softwareText(context)}});
  if (auto error = family.readHeader()) throw FileFailed{*error};
  return force || !family.damaged();
}

void TemplateFill::writeKeys(const std::vector<KeyValue>& keys) {
  for (const auto& [key, value] : keys) {
    fkt_excelinsertname(excel_, key, value);
    stopIfLost();
  }
}

void TemplateFill::runMacro() {
  if (!engine_.program.options.runexcelmakro) return;
  statusMessage("runmakro");
  const platform::PrivateFolder* folder = engine_.runFolder;
  std::set<std::string> before;
  if (folder) {
    for (const platform::FolderEntry& entry : folder->entries()) before.insert(entry.name);
  }
  const auto ran = excel_.excelapp->runMacro(kMacro);
  excel_.forgetNames();
  if (folder) folder->recordEntries();
  // What the macro left beside its workbook, files and folders alike, goes
  // beside the final one: the entries as they are now, so nothing put under
  // their names later goes along. Only this run works in its folder: a name
  // there before the macro is the run's own (its workbooks, also when stored
  // anew), and so is one of the office's files. A fill outside a conversion
  // has no folder to take them from.
  if (folder) {
    for (const platform::FolderEntry& entry : folder->entries()) {
      if (!before.contains(entry.name) && !office_.ownsFileName(entry.name)) engine_.macroFiles.push_back(entry);
    }
  }
  // A workbook without the macro is filled all the same.
  if (ran.status == platform::CallStatus::Lost) excel_.lose(steptext_, ran);
  stopIfLost();
}

bool TemplateFill::closeWorkbook(bool refusalReported) {
  services::ProgramContext& context = engine_.program;
  if (context.startup.FDA) return true;
  const auto saved = excel_.excelapp->save();
  if (saved.ok()) return true;
  // The office gives no cause: the workbook is taken as the target's fault.
  // After refused writes it is no failure of its own: a workbook open
  // read-only refuses them and its save alike, and is reported once.
  if (!refusalReported) report(programError("the workbook cannot be saved: " + saved.message));
  engine_.targetFault = true;
  return false;
}

void TemplateFill::report(const services::ReportedError& error) {
  services::sub_errorlog(engine_.program, reportPrefix_ + steptext_, "", error);
}

void TemplateFill::setStep(std::string_view suffix) {
  steptext_ = proctext_;
  steptext_ += suffix;
}

void TemplateFill::status(const std::string& text) {
  if (engine_.program.runtime.runpageactive) services::fkt_lststatus(engine_.program, text);
}

void TemplateFill::announce(services::MessageId id) {
  statusMessage(id);
  letMessagesRun();
}

void TemplateFill::statusMessage(services::MessageId id) {
  if (engine_.program.runtime.runpageactive) status(services::fkt_translatemsg(engine_.program, id));
}

void TemplateFill::letMessagesRun() { engine::letMessagesRun(engine_.program.runtime); }

void TemplateFill::sendWrites() {
  sendGatheredWrites(excel_, steptext_);
  stopIfLost();
}

void TemplateFill::stopIfLost() const {
  if (!excel_.running()) throw OfficeLost{};
}

}  // namespace qm::templates
