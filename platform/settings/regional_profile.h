// The user's regional formats, looked up by the profile key names "sDate",
// "sDecimal", "sShortDate", "sLongDate", "sCurrency", "sCountry",
// "sThousand", "sTime" and "sList".
#pragma once

#include <map>
#include <string>

namespace qm::platform {

class RegionalProfile {
 public:
  virtual ~RegionalProfile() = default;
  // The text for the key, empty for a key the profile lacks. Throws
  // std::system_error when the regional settings cannot be read at all.
  virtual std::string read(const std::string& key) const = 0;
};

// Fixed values for tests.
class FixedRegionalProfile : public RegionalProfile {
 public:
  explicit FixedRegionalProfile(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::string read(const std::string& key) const override {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace qm::platform
