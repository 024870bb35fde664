#include "app/services/files/shell_execute.h"

#include <filesystem>
#include <system_error>

#include "platform/ascii_case.h"

namespace qm::services {
namespace {

// "scheme:" of a link or mail address: a letter, then letters, digits, "+", "-" or ".".
bool isLink(const std::string& target) {
  const auto colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

}  // namespace

bool fkt_shellexecute(platform::DocumentOpener& opener, const std::string& target, const std::string& operation,
                      const std::string& parameters, const std::string& folder, int /*showMode*/) {
  if (target.empty() || !parameters.empty()) return false;
  if (!operation.empty() && !platform::equalsIgnoringCase(operation, "open")) return false;
  if (!isLink(target)) {
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(target)
                                                      : std::filesystem::path(folder) / target;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
  }
  return opener.open(target, folder);
}

}  // namespace qm::services
