// Text replacement and file-name cleaning.
#pragma once

#include <string>

namespace qm::services {

// Every occurrence of `search`, found without regard to letter case, replaced
// from left to right; an empty search text leaves the text as it is.
std::string fkt_cleantext(const std::string& text, const std::string& search, const std::string& replacement);

// The text made usable as a file name (or, with the flag, as a path): the
// characters / * ? " > < | and the control characters become "_", and so
// do "\" and ":" of a name. A
// path keeps its "\" and the drive colon at position 2. The length stays.
std::string fkt_validfilename(const std::string& text, bool isPath);

}  // namespace qm::services
