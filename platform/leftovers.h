// What a killed run of this user left in a folder it works in: the hidden
// names its files passed through, taken away by a later run.
#pragma once

#include <filesystem>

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

}  // namespace qm::platform
