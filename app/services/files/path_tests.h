// Existence tests for files and folders; they never throw.
#pragma once

#include <string>

namespace qm::services {

bool fkt_pathfileexists(const std::string& path);
bool fkt_direxists(const std::string& path);

}  // namespace qm::services
