// The failures that the form extender reports through its Error event: the
// numbers and the texts callers may show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::controls {

enum ReriFormErrorNumber : std::int32_t {
  kReriEventFailed = 1000,  // a failure while the extender handled an event of its form
  kReriActivateFailed = 1001,
  kReriLoadFailed = 1002,
  kReriUnloadFailed = 1003,
  kReriNoParentForm = 1004,
  kReriIniWriteFailed = 1005,
  kReriSaveFailed = 1006,
  kReriLoadValueFailed = 1007,
  kReriEmptyIniValue = 1008,
  kReriNotSizeable = 1010,
  kReriDeleteFailed = 1012,
  kReriEmptyKey = 1013,
};

struct ReriFormError {
  std::int32_t number;
  std::string text;
};

// "Error [<description>] in procedure '<procedure>()' at 'ucReriForm'"
ReriFormError reriFormError(ReriFormErrorNumber number, std::string_view description, std::string_view procedure);
// The empty-key text of a persistent-value procedure ("PersistentValueLoad", ...).
ReriFormError emptyKeyError(std::string_view procedure);

}  // namespace qm::controls
