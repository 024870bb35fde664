// Names another user cannot guess, for what a run makes in a folder others
// may write.
#pragma once

#include <string>

namespace qm::platform {

// As many random characters as mkdtemp gives.
inline constexpr int kRandomCharacters = 6;

// `prefix` followed by random letters and digits: kRandomCharacters, unless
// `characters` says more.
std::string randomName(const std::string& prefix, int characters = kRandomCharacters);

// Whether `name` is one randomName gives with `prefix` and kRandomCharacters.
bool isRandomName(const std::string& name, const std::string& prefix);

}  // namespace qm::platform
