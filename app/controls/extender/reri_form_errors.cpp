#include "app/controls/extender/reri_form_errors.h"

namespace qm::controls {

ReriFormError reriFormError(ReriFormErrorNumber number, std::string_view description, std::string_view procedure) {
  return {number, "Error [" + std::string(description) + "] in procedure '" + std::string(procedure) +
                      "()' at 'ucReriForm'"};
}

ReriFormError emptyKeyError(std::string_view procedure) {
  // The text lacks its closing quote and bracket, as the callers know it.
  return {kReriEmptyKey, "Error [Empty key value in '" + std::string(procedure) + "() at 'ucReriForm'"};
}

}  // namespace qm::controls
