// While a conversion runs, every read of its source reads the file the run
// holds: each reader-library export that opens a file by path, called with
// the source's path, is handed the held file's read path instead, so that a
// recording renamed over the source meanwhile is never read, and all the
// outputs of a run are of one recording. Any other path goes through as it
// is. The names shown in outputs stay the source's own: the converters keep
// the source's path, only the export sees the other one.
#pragma once

#include <filesystem>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "platform/held_files/held_read_path.h"

namespace qm::engine {

// Where a run's read path is made, and the folder the office works in for a
// target folder that takes no hidden name: the user's own runtime folder
// (platform::ownRuntimeFolder), which the system clears, else the temporary
// folder. Either way the next read path made there takes away a killed
// run's (platform::makeRunFolder).
std::filesystem::path heldReadsFolder();

class HeldSourceReads {
 public:
  // Reads of `sourcePath` go to the file open as `heldFd`, through a read
  // path made in `temporaryFolder`. Throws std::system_error, in words, when
  // no such path reaches the held file. The engine's reader tables are
  // restored when the object goes; bindings copy them when made, so they
  // must be made while it lives.
  HeldSourceReads(EngineContext& engine, const std::string& sourcePath, int heldFd,
                  const std::filesystem::path& temporaryFolder);
  ~HeldSourceReads();
  HeldSourceReads(const HeldSourceReads&) = delete;
  HeldSourceReads& operator=(const HeldSourceReads&) = delete;

 private:
  EngineContext& engine_;
  const platform::HeldReadPath readPath_;
  const bindings::QNFunctions qn_;
  const bindings::VelFunctions vel_;
  const bindings::SorrelFunctions sorrel_;
  const bindings::LumoFunctions lumo_;
  const bindings::TealFunctions teal_;
};

}  // namespace qm::engine
