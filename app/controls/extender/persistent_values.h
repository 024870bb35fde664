// The stored position and size values of the form extender: whole numbers as
// decimal text under "<form>-<value name>" keys, in the INI store (section
// "ReriFormPersistents" of the program's option file) or in the current
// user's settings. Failures go to the extender's Error event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/controls/common/controls_environment.h"
#include "app/controls/extender/reri_form_errors.h"

namespace qm::controls {

enum SaveInStore : std::int32_t { kSaveInUserSettings = 1, kSaveInIniFile = 2 };

class PersistentValues {
 public:
  using ErrorSink = std::function<void(const ReriFormError&)>;

  PersistentValues(const ControlsEnvironment& environment, ErrorSink error)
      : environment_(environment), error_(std::move(error)) {}

  // The stored number, or `defaultValue` when nothing usable is stored or
  // `saveIn` names no store; an empty key gives 0.
  std::int32_t PersistentValueLoad(std::int32_t saveIn, const std::string& key, std::int32_t defaultValue) const;
  void PersistentValueSave(std::int32_t saveIn, const std::string& key, std::int32_t value) const;
  void PersistentValueDelete(std::int32_t saveIn, const std::string& key) const;

 private:
  std::int32_t loadFromIni(const std::string& key, std::int32_t defaultValue) const;

  const ControlsEnvironment& environment_;
  ErrorSink error_;
};

}  // namespace qm::controls
