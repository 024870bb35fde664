// The one entry of every conversion (module mod_convert_main): done-list
// check, target folder and name from the patterns, the family converter by
// extension and the output kind by [file] targetformat, final or ".Error."
// names of the outputs, then the source moved, deleted or kept and listed.
#pragma once

#include <functional>
#include <string>

#include "app/engine/converter_table.h"

namespace qm::engine {

enum class ConvertOutcome {
  Converted,        // outputs under their final names (or none asked for), source handled
  // A converter failed, an output is missing or cannot be made, written or
  // named, the source changed before the outputs were named (none is), the
  // source cannot be moved, deleted, renamed or listed, no converter, a
  // control character in the source, subfolder or target name, or a
  // run-time error; each is reported.
  Failed,
  SkippedAsListed,  // an unattended call for a file the done-list holds
  PathMissing,      // the target or backup folder is missing, cannot be made or leaves its root
  SourceMissing,    // the source is gone: handled by another run meanwhile (not reported)
  Interrupted,      // asked to end (RuntimeFlags::interruptsignal): no output left, the source as it was
};

// Converts one recorder file. `subPath` is the source's folder below the
// source folder with a trailing "/" (or empty) and is placed below the target
// and backup folders; `targetName`, when given, is the complete target path
// without extension and replaces folder and name pattern; `interactive`
// (a person at the screen) is the converters' force flag and decides the
// done-list behaviour. Every outcome also shows in files, names, the
// done-list, the status lines and the error report.
//
// A path, subfolder or target name holding a control character is refused
// first, with one report, and the file left as it is. The call holds the
// source under an exclusive lock from before the done-list lookup to the end
// of its source handling: a second call for the same file waits, then finds
// it listed, gone or still to convert. A source written over during the
// call (its change time or size) stays as it is for a later call: its
// outputs are named only where it had not changed by then, and no step is
// taken on it. The outputs are created exclusively before the converter
// runs; one that cannot be made or written (a full disk) is the target's
// fault: every output is removed and the source stays as it was, unlisted.
// In modes 0 and 1 the outputs and their folders are flushed to the disk before
// the source goes. When engine.interruption asks, the conversion ends at its
// next row or block, its outputs are removed and the source stays.
ConvertOutcome fkt_convertmain(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath,
                               const std::string& subPath, const std::string& targetName, bool interactive);

// True when the path's extension names a recorder file family. A path
// without an extension is reported as "fkt_IsDataFile of Modul
// mod_convert_main" and gives false.
bool fkt_IsDataFile(services::ProgramContext& context, const std::string& path);

// A conversion entry as the program hands it to its windows (source,
// subfolder, target name or "", interactive); it calls fkt_convertmain with
// the program's engine context and converter table.
using ConvertMain = std::function<ConvertOutcome(const std::string& sourcePath, const std::string& subPath,
                                                 const std::string& targetName, bool interactive)>;

}  // namespace qm::engine
