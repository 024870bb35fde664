// The one entry of every conversion (module mod_convert_main): done-list
// check, target folder and name from the patterns, the family converter by
// extension and the output kind by [file] targetformat, final or ".Error."
// names of the outputs, then the source moved, deleted or kept and listed.
#pragma once

#include <string>

#include "app/engine/converter_table.h"

namespace qm::engine {

enum class ConvertOutcome {
  Converted,        // outputs under their final names (or none asked for), source handled
  Failed,           // a converter failed, an output is missing, no converter, or a run-time error
  SkippedAsListed,  // an unattended call for a file the done-list holds
  PathMissing,      // the target or backup folder is missing, cannot be made or leaves its root
};

// Converts one recorder file. `subPath` is the source's folder below the
// source folder with a trailing "/" (or empty) and is placed below the target
// and backup folders; `targetName`, when given, is the complete target path
// without extension and replaces folder and name pattern; `interactive`
// (a person at the screen) is the converters' force flag and decides the
// done-list behaviour. Every outcome also shows in files, names, the
// done-list, the status lines and the error report.
ConvertOutcome fkt_convertmain(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath,
                               const std::string& subPath, const std::string& targetName, bool interactive);

// True when the path's extension names a recorder file family. A path
// without an extension is reported as "fkt_IsDataFile of Modul
// mod_convert_main" and gives false.
bool fkt_IsDataFile(services::ProgramContext& context, const std::string& path);

}  // namespace qm::engine
