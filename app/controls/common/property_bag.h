// The saved settings of the controls on a form: named values that the form
// keeps for each control. A missing name reads as the default the reader
// gives; a value written equal to its default is not kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "app/controls/common/ole_color.h"

namespace qm::controls {

struct PropertyFont {
  std::string name;
  double size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;

  friend bool operator==(const PropertyFont&, const PropertyFont&) = default;
};

class PropertyBag {
 public:
  using Value = std::variant<bool, std::int16_t, std::int32_t, double, OleColor, std::string, PropertyFont>;

  // The value kept under `name`, or `defaultValue` when none of its type is kept.
  template <class T>
  T ReadProperty(const std::string& name, const T& defaultValue) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return defaultValue;
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;
  }

  template <class T>
  void WriteProperty(const std::string& name, const T& value, const T& defaultValue) {
    if (value == defaultValue) {
      values_.erase(name);
    } else {
      values_.insert_or_assign(name, Value(value));
    }
  }

  // Keeps `value` whatever it is.
  template <class T>
  void WriteProperty(const std::string& name, const T& value) {
    values_.insert_or_assign(name, Value(value));
  }

  bool contains(const std::string& name) const { return values_.contains(name); }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace qm::controls
