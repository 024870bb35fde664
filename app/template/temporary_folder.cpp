/*
 * Makes this run's private folder inside the special folder that Cls_APIFile returns for
 * kTemporaryFolder, named from `prefix`, and turns a failed create into a std::system_error whose
 * text names `purpose`.
 */
#include "app/template/temporary_folder.h"

#include <system_error>

#include "app/services/files/cls_apifile.h"

namespace qm::templates {
namespace {

constexpr int kTemporaryFolder = 2;

}  // namespace

platform::PrivateFolder temporaryFolder(const std::string& prefix, const std::string& purpose) {
  std::error_code error;
  auto folder =
      platform::PrivateFolder::create(services::Cls_APIFile::GetWindowsSpecialFolder(kTemporaryFolder), prefix, error);
  if (!folder) throw std::system_error(error, "no folder for " + purpose);
  return std::move(*folder);
}

}  // namespace qm::templates
