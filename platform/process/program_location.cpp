/*
 * Splits the /proc/self/exe link target into folder and file name; both stay empty when the link
 * cannot be read.
 */
#include "platform/process/program_location.h"

#include <filesystem>
#include <system_error>

namespace qm::platform {

ProgramLocation currentProgramLocation() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return {executable.parent_path().string(), executable.filename().string()};
}

}  // namespace qm::platform
