// The hook through which this layer tells the user something: a message box
// in the interactive program, the error report otherwise.
#pragma once

#include <functional>
#include <string>

namespace qm::services {

using Notifier = std::function<void(const std::string& message)>;

}  // namespace qm::services
