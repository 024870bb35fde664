#include "app/services/files/path_tests.h"

#include <filesystem>
#include <system_error>

namespace qm::services {

bool fkt_pathfileexists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// Despite its name it finds files as well as folders.
bool fkt_direxists(const std::string& path) { return fkt_pathfileexists(path); }

}  // namespace qm::services
