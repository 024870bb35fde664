// The saved settings of the controls on a form: named values that the form
// keeps for each control, in the order they were first written, as a form
// file lists them. A missing name reads as the default the reader gives; a
// value written equal to its default is not kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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
    const std::size_t at = indexOf(name);
    if (at == values_.size()) return defaultValue;
    const T* value = std::get_if<T>(&values_[at].second);
    return value ? *value : defaultValue;
  }

  template <class T>
  void WriteProperty(const std::string& name, const T& value, const T& defaultValue) {
    if (value == defaultValue) {
      const std::size_t at = indexOf(name);
      if (at != values_.size()) values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      keep(name, Value(value));
    }
  }

  // Keeps `value` whatever it is.
  template <class T>
  void WriteProperty(const std::string& name, const T& value) {
    keep(name, Value(value));
  }

  bool contains(const std::string& name) const { return indexOf(name) != values_.size(); }

  // The kept names, first written first; a rewritten name keeps its place.
  std::vector<std::string> names() const {
    std::vector<std::string> kept;
    kept.reserve(values_.size());
    for (const auto& entry : values_) kept.push_back(entry.first);
    return kept;
  }

 private:
  // The place of `name`, or the count when it is not kept.
  std::size_t indexOf(const std::string& name) const {
    const auto found =
        std::find_if(values_.begin(), values_.end(), [&](const auto& entry) { return entry.first == name; });
    return static_cast<std::size_t>(found - values_.begin());
  }

  void keep(const std::string& name, Value value) {
    const std::size_t at = indexOf(name);
    if (at == values_.size()) {
      values_.emplace_back(name, std::move(value));
    } else {
      values_[at].second = std::move(value);
    }
  }

  // A form holds a few dozen names per control: a list in writing order is enough.
  std::vector<std::pair<std::string, Value>> values_;
};

}  // namespace qm::controls
