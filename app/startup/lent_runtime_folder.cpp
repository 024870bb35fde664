#include "app/startup/lent_runtime_folder.h"

#include <QtGlobal>
#include <system_error>

#include "app/services/files/cls_apifile.h"
#include "platform/held_files/run_folder.h"
#include "platform/settings/xdg_paths.h"

namespace qm::startup {
namespace {

constexpr int kTemporaryFolder = 2;
constexpr char kFolderPrefix[] = "quillmark-qt-runtime-";
constexpr char kVariable[] = "XDG_RUNTIME_DIR";

std::optional<QByteArray> given() {
  return qEnvironmentVariableIsSet(kVariable) ? std::optional(qgetenv(kVariable)) : std::nullopt;
}

// A new folder of the run's own where the runtime folder is not the user's
// own. None made: Qt finds its own, as without this.
std::optional<platform::PrivateFolder> standIn() {
  if (platform::ownRuntimeFolder()) return std::nullopt;
  std::error_code error;
  return platform::makeRunFolder(services::Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder), kFolderPrefix,
                                 error);
}

}  // namespace

LentRuntimeFolder::LentRuntimeFolder() : given_(given()), folder_(standIn()) {
  if (folder_) qputenv(kVariable, QByteArray::fromStdString(folder_->path().string()));
}

LentRuntimeFolder::~LentRuntimeFolder() {
  if (!folder_) return;
  if (given_) {
    qputenv(kVariable, *given_);
  } else {
    qunsetenv(kVariable);
  }
}

}  // namespace qm::startup
