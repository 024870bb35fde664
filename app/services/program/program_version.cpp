/*
 * Builds both version texts from the QM_VERSION_MAJOR, QM_VERSION_MINOR and QM_VERSION_REVISION
 * macros, which are defined outside this file.
 */
#include "app/services/program/program_version.h"

namespace qm::services {

std::string versionText() {
  return "Version: " + std::to_string(QM_VERSION_MAJOR) + "." + std::to_string(QM_VERSION_MINOR) + "." +
         std::to_string(QM_VERSION_REVISION);
}

std::string pageVersionText() {
  return "Version " + std::to_string(QM_VERSION_MAJOR) + "." + std::to_string(QM_VERSION_MINOR) +
         "  Build: " + std::to_string(QM_VERSION_REVISION);
}

}  // namespace qm::services
