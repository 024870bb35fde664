/*
 * For as long as a HeldSourceReads lives, the engine's reader-library open exports are rerouted.
 * The constructor first copies each function table into a const member, then wraps the engine's
 * exports in place, and the destructor assigns those copies back. The wrapper moves the original
 * export into its capture, so the saved copies are the only route back to the unwrapped functions.
 */
#include "app/engine/frame/held_source_reads.h"

#include <functional>
#include <utility>

#include "app/services/files/cls_apifile.h"
#include "platform/settings/xdg_paths.h"

namespace qm::engine {
namespace {

constexpr int kTemporaryFolder = 2;

// `open` as it was, but handed `readPath` when called with `source`.
template <typename Result, typename... Rest>
void readHeld(std::function<Result(const char*, Rest...)>& open, const std::string& source,
              const std::string& readPath) {
  // An empty export stays empty, so a library without that function still shows as absent rather
  // than as a wrapper around nothing.
  if (!open) return;
  open = [opens = std::move(open), source, readPath](const char* path, Rest... rest) {
    // A null path is passed on unchanged and never compared. Only a path equal to `source`
    // character for character is redirected, so the same file reached by another spelling of its
    // path goes through as it is.
    return opens(path && path == source ? readPath.c_str() : path, rest...);
  };
}

}  // namespace

// The runtime folder is used when platform::ownRuntimeFolder yields one; otherwise the folder
// comes from GetWindowsSpecialFolder with kTemporaryFolder.
std::filesystem::path heldReadsFolder() {
  if (const auto runtime = platform::ownRuntimeFolder()) return *runtime;
  return services::Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder);
}

// Members are built in declaration order: readPath_, named after the source's file name, comes
// before the table copies. The copies are taken before the body wraps anything, so they hold the
// unwrapped exports, and a throwing readPath_ leaves the engine untouched.
HeldSourceReads::HeldSourceReads(EngineContext& engine, const std::string& sourcePath, int heldFd,
                                 const std::filesystem::path& temporaryFolder)
    : engine_(engine),
      readPath_(temporaryFolder, std::filesystem::path(sourcePath).filename().string(), heldFd),
      qn_(engine.qnFunctions),
      vel_(engine.velFunctions),
      sorrel_(engine.sorrelFunctions),
      lumo_(engine.lumoFunctions),
      teal_(engine.tealFunctions) {
  const std::string& readPath = readPath_.path();
  readHeld(engine_.qnFunctions.DllQNOpenReadFile, sourcePath, readPath);
  readHeld(engine_.velFunctions.DllVelopenReadFile, sourcePath, readPath);
  readHeld(engine_.velFunctions.DllVelgetTypeFile, sourcePath, readPath);
  readHeld(engine_.sorrelFunctions.DllSorrelOpenReadFile, sourcePath, readPath);
  readHeld(engine_.lumoFunctions.DllLumoopenReadFile, sourcePath, readPath);
  readHeld(engine_.tealFunctions.DllTealopenReadFile, sourcePath, readPath);
}

HeldSourceReads::~HeldSourceReads() {
  engine_.qnFunctions = qn_;
  engine_.velFunctions = vel_;
  engine_.sorrelFunctions = sorrel_;
  engine_.lumoFunctions = lumo_;
  engine_.tealFunctions = teal_;
}

}  // namespace qm::engine
