#include "app/startup/lent_runtime_folder.h"

#include <QByteArray>
#include <QtGlobal>
#include <system_error>

#include "app/services/files/cls_apifile.h"

namespace qm::startup {
namespace {

constexpr int kTemporaryFolder = 2;
constexpr char kFolderPrefix[] = "quillmark-qt-";

// A new private folder when XDG_RUNTIME_DIR is not set. None made: Qt finds
// its own, as without this.
std::optional<platform::PrivateFolder> standIn() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return std::nullopt;
  std::error_code error;
  return platform::PrivateFolder::create(services::Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder),
                                         kFolderPrefix, error);
}

}  // namespace

LentRuntimeFolder::LentRuntimeFolder() : folder_(standIn()) {
  if (folder_) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->path().string()));
}

LentRuntimeFolder::~LentRuntimeFolder() {
  if (folder_) qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace qm::startup
