/*
 * Checks a request before the desktop opener sees it. Empty targets, parameters, and any operation
 * other than open are refused, and a target that is not a link must exist, resolved against folder
 * when one is given.
 */
#include "app/services/files/shell_execute.h"

#include <filesystem>
#include <system_error>

#include "platform/text/ascii_case.h"
#include "platform/desktop/link_address.h"

namespace qm::services {

bool fkt_shellexecute(platform::DocumentOpener& opener, const std::string& target, const std::string& operation,
                      const std::string& parameters, const std::string& folder, int /*showMode*/) {
  if (target.empty() || !parameters.empty()) return false;
  if (!operation.empty() && !platform::equalsIgnoringCase(operation, "open")) return false;
  if (!platform::isLink(target)) {
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(target)
                                                      : std::filesystem::path(folder) / target;
    std::error_code error;
    // The error_code overload keeps a failing check from throwing; any error counts as missing.
    if (!std::filesystem::exists(path, error)) return false;
  }
  return opener.open(target, folder);
}

}  // namespace qm::services
