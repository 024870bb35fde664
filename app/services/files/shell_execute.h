// Opening a document, folder, link or mail address with the desktop's program for it.
#pragma once

#include <string>

#include "platform/desktop/document_opener.h"

namespace qm::services {

// Only the operation "Open" (or none) is known; parameters cannot be passed
// to a document, so a request with parameters is refused. A path that does
// not exist is refused without asking the desktop. The show mode is left to
// the desktop. True when the desktop accepted the request.
bool fkt_shellexecute(platform::DocumentOpener& opener, const std::string& target, const std::string& operation,
                      const std::string& parameters, const std::string& folder, int showMode);

}  // namespace qm::services
