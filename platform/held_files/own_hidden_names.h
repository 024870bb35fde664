// The hidden names the program makes for itself in the folders it works in:
// what a run passes through and the users' work folders. What lies under
// them belongs to a run (perhaps a killed one, whose next run takes it back),
// never to the user, so a scan of a folder passes them over.
#pragma once

#include <algorithm>
#include <string_view>

namespace qm::platform {

// Every hidden name a run makes in a folder it works in starts so.
inline constexpr std::string_view kOwnHiddenPrefix = ".qm-";
// The work folder of a user in a target folder is this stem, "-" and the
// user's id (userFolderName).
inline constexpr std::string_view kWorkFolderStem = ".quillmark";

// Whether `name` (a name in a folder, not a path) is one of the program's
// own hidden names: anything starting with ".qm-", or the work folder of any
// user. Other hidden names are the user's.
inline bool isOwnHiddenName(std::string_view name) {
  if (name.starts_with(kOwnHiddenPrefix)) return true;
  if (!name.starts_with(kWorkFolderStem) || name.substr(kWorkFolderStem.size(), 1) != "-") return false;
  const std::string_view user = name.substr(kWorkFolderStem.size() + 1);
  return !user.empty() && std::all_of(user.begin(), user.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace qm::platform
