// What the conversion entry dispatches to: per recorder family the element
// procedure of the target name, the direct converter and the two template
// fillers, and beside them the template workbook services and the customer
// export. Every converter follows one contract: (source path, target base
// without extension, force) -> result, below 1 for success; it adds its own
// extension to the target base and writes its output completely before it
// returns. The conversion entry has made that file, empty, before the call:
// the converter writes into it from its start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/engine/frame/recorder_families.h"
#include "platform/held_files/claimed_file.h"

namespace qm::engine {

using ConverterFunction = std::function<std::int16_t(EngineContext& engine, const std::string& sourcePath,
                                                     const std::string& targetBase, bool force)>;
// Fills the program's target-name elements from the file's header.
using ElementProcedure = std::function<void(EngineContext& engine, const std::string& sourcePath)>;

struct FamilyConverters {
  ElementProcedure fileElements;
  ConverterFunction direct;          // output kinds 0 (CSV) and 1 (worksheet)
  ConverterFunction templateMain;    // output kind 2
  ConverterFunction templateAlarms;  // output kind 2: the separate alarm and message workbook
};

struct TemplateWorkbooks {
  // The output extension with its dot (".xlsx", ".xlsm", ...).
  std::function<std::string(EngineContext& engine, const std::string& templatePath, bool runMacro)>
      GetExcelTargetFormat;
  // Prepares the workbook the filler writes into, in the empty file the
  // conversion entry claimed for it in the work folder, reached only through
  // the claim. False, reported, when no workbook was made: the filler must
  // not run for it.
  std::function<bool(EngineContext& engine, const std::string& templatePath, const platform::ClaimedFile& workbook)>
      fkt_exceltemplate;
  // Removes the office's lock file beside a workbook's final name when no
  // office of ours uses it any more, so that no lock a killed or failed run
  // left blocks the name.
  std::function<void(const std::string& workbookPath)> removeStaleLock;
};

struct ConverterTable {
  std::array<FamilyConverters, kRecorderFamilyCount> families;
  TemplateWorkbooks workbooks;
  ConverterFunction customerExport;  // output kind 3; writes "<target base>.tmp", force unused

  const FamilyConverters& of(RecorderFamily family) const { return families[static_cast<std::size_t>(family)]; }
  FamilyConverters& of(RecorderFamily family) { return families[static_cast<std::size_t>(family)]; }
};

// The converters of the engine; the template export adds its workbook
// services and fillers (templates::addTemplateConverters), without which
// output kind 2 is refused.
ConverterTable standardConverterTable();

}  // namespace qm::engine
