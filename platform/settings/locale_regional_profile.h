// Regional formats from a locale: decimal and thousands separators from its
// numeric category, the date and time separators and the date pictures from
// its date and time formats, the list separator after the decimal symbol.
#pragma once

#include <langinfo.h>
#include <locale.h>

#include <string>

#include "platform/settings/regional_profile.h"

namespace qm::platform {

class LocaleRegionalProfile : public RegionalProfile {
 public:
  // An empty name takes the locale of the environment (LC_ALL, LC_*, LANG).
  explicit LocaleRegionalProfile(const std::string& localeName = "");
  ~LocaleRegionalProfile() override;
  LocaleRegionalProfile(const LocaleRegionalProfile&) = delete;
  LocaleRegionalProfile& operator=(const LocaleRegionalProfile&) = delete;

  std::string read(const std::string& key) const override;

 private:
  std::string item(nl_item which) const;

  locale_t locale_ = nullptr;
  int openError_ = 0;
  std::string name_;
};

// The separator that follows the first field of a strftime format ("%d.%m.%Y" gives ".").
std::string formatSeparator(const std::string& format, const std::string& timeFormatAmPm);
// A date picture in the day/month/year letters of regional settings ("%d.%m.%Y" gives
// "dd.MM.yyyy"); time and zone fields are left out.
std::string datePicture(const std::string& format);

}  // namespace qm::platform
