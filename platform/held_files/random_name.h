// Names another user cannot guess, for what a run makes in a folder others
// may write.
#pragma once

#include <string>

namespace qm::platform {

// `prefix` followed by random letters and digits: as many as mkdtemp gives,
// unless `characters` says more.
std::string randomName(const std::string& prefix, int characters = 6);

}  // namespace qm::platform
