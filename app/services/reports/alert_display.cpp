/*
 * Prints only the message text to standard error and ignores every display option.
 */
#include "app/services/reports/alert_display.h"

#include <iostream>

namespace qm::services {

void StandardErrorAlert::DisplayMessage(const AlertMessage& message) { std::cerr << message.sMessage << '\n'; }

}  // namespace qm::services
