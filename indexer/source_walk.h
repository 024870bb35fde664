// The folder walk of UPDATE: the recorder data files below the source
// folder, ending after ending, each ending over the whole tree.
#pragma once

#include <array>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qm::indexer {

// The data-file patterns in the order their files are listed.
inline constexpr std::array<std::string_view, 8> kSourcePatterns = {"*.vds", "*.vad", "*.vbd", "*.qnd",
                                                                    "*.vev", "*.vae", "*.vbe", "*.qns"};

// Appends to `list` every file below `folder` whose name ends with "." and
// `ending` in any letter case, as `folder` + relative path; a sub-folder's
// files come where the sub-folder is met. A folder's entries are taken in
// name order, letter case ignored. Links to folders are neither entered nor
// listed; a folder that cannot be listed adds nothing.
void sub_findfiles(std::string folder, std::string_view ending, std::vector<std::string>& list,
                   const std::stop_token& stop = {});

// The files of one pattern ("*.VDS": the ending after the first ".") below
// `sourceFolder`.
std::vector<std::string> sub_searchpattern(const std::string& sourceFolder, std::string_view pattern,
                                           const std::stop_token& stop = {});

// The files of every pattern, pattern after pattern; none for an empty or
// blank source folder, which never means the root.
std::vector<std::string> fkt_scansourcefolder(const std::string& sourceFolder, const std::stop_token& stop = {});

}  // namespace qm::indexer
