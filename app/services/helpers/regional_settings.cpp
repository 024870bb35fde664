/*
 * Turns a std::system_error from the profile read into an empty text, reporting it only when the
 * notifier is set.
 */
#include "app/services/helpers/regional_settings.h"

#include <system_error>

namespace qm::services {

std::string clsRegionalSettings::lookup(const std::string& key) const {
  try {
    return profile_.read(key);
  } catch (const std::system_error& error) {
    if (notifier_) notifier_(std::to_string(error.code().value()) + " " + error.what());
    return {};
  }
}

}  // namespace qm::services
