// The scan of the source folder at a due tick: the patterns of the file kind
// chosen, the files found below the folder, and each file's sub-folder.
#pragma once

#include <string>
#include <vector>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/startup/automatic/search_engine.h"

namespace qm::automatic {

// The patterns `filetyp` selects, in the order they are searched: 0 display
// data files, 1 event files, 2 both, 3 the user's pattern with blanks at both
// ends removed; nothing for any other value.
std::vector<std::string> scanPatterns(double filetyp, const std::string& filetypuserdef);

// Empties `found` and searches the source folder once per pattern, so all
// files of the first pattern come before any of the second. An empty source
// folder counts as missing and is not searched (never the root); a trailing
// "/" is ignored. True when something was found.
bool fkt_scansourcefolder(SearchEngine& engine, double filetyp, const std::string& filetypuserdef,
                          const std::string& sourcepath, std::vector<std::string>& found);

// The folder of a found file relative to the source folder, ending with "/"
// ("plant1/line2/"), or empty for a file in the source folder itself; a
// trailing "/" of the source folder is ignored.
std::string fkt_readSubfolder(const std::string& file, const std::string& sourcepath);

// Asked right before a found file's conversion starts: true when the file is
// still there and, while sources stay in place and are listed (`binfilemodus`
// 2), the done-list does not list it yet. Another scanner on the same folder
// may have handled it since the scan; such a file is passed over without a
// word. The done-list is looked up in every mode; a lookup that fails goes to
// `report` and lets the file be converted.
bool stillToConvert(const std::string& file, const std::string& doneListPath, double binfilemodus,
                    const donelist::DoneListErrorReport& report);

}  // namespace qm::automatic
