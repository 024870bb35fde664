// The user's regional formats as texts.
#pragma once

#include <string>

#include "app/services/reports/notifier.h"
#include "platform/settings/regional_profile.h"

namespace qm::services {

class clsRegionalSettings {
 public:
  clsRegionalSettings(const platform::RegionalProfile& profile, const Notifier& notifier)
      : profile_(profile), notifier_(notifier) {}

  std::string DateSeparator() const { return lookup("sDate"); }
  std::string DecimalSymbol() const { return lookup("sDecimal"); }
  std::string ShortDate() const { return lookup("sShortDate"); }
  std::string LongDate() const { return lookup("sLongDate"); }
  std::string CurrencyCode() const { return lookup("sCurrency"); }
  std::string Country() const { return lookup("sCountry"); }
  std::string ThousandSeparator() const { return lookup("sThousand"); }
  std::string TimeSeparator() const { return lookup("sTime"); }
  std::string ListSeparator() const { return lookup("sList"); }

 private:
  // The profile's text; a failing read is told to the user (error number, a
  // blank, the description) and gives an empty text.
  std::string lookup(const std::string& key) const;

  const platform::RegionalProfile& profile_;
  const Notifier& notifier_;
};

}  // namespace qm::services
