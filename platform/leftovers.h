// What a killed run of this user left in a folder it works in: the hidden
// names its files passed through, and the folders it kept in a shared
// folder, taken away by a later run.
#pragma once

#include <filesystem>
#include <string>

namespace qm::platform {

// In the open folder `folder`, through its descriptor and never following a
// link, the hidden names of runs of this user that no longer run (never
// this process's): a file on its way out (passing_names.h) is removed; a
// file another program put under a name just before it passed (not the
// file the name tells) gets the name it bore back where that is free, else
// stays; a copy made before it had its name is removed, as is a claim that
// no program holds (claimed_file.h). What a passing folder holds gets its
// own name back in `folder` where that is free, else stays, and the folder
// goes once empty: it holds a recording not converted yet, never removed. A
// passing folder that is not a real folder of this user's that nobody else
// may write (private_folder.h) is left as it is. Only the hidden names of
// those kinds are looked at: a folder of many outputs costs the reading of
// their names.
void removeLeftovers(int folder);
// The same in the folder at `folder`.
void removeLeftovers(const std::filesystem::path& folder);

// In the folder at `folder`, the folders named by runFolderPrefix(start)
// (passing_names.h) of runs of this user that no longer run (never this
// process's) go with what they hold, removed through their descriptors,
// links never followed; a link under such a name, or a folder that is not a
// real folder of this user's that nobody else may write, is left.
void removeLeftoverFolders(const std::filesystem::path& folder, const std::string& start);

}  // namespace qm::platform
