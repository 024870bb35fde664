// The pop-up alert windows: each message gets a window of its own that lives
// on by itself, so showing one never waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::services {

struct AlertMessage {
  std::string sMessage;
  std::int32_t DisplaySeconds = 0;  // 0: until the user clicks it
  bool bFade = false;
  bool bAutoFit = false;  // height fitted to the text
  bool bSquare = false;
  std::uint32_t iBackColor = 0;  // 0x00BBGGRR
  bool bErrorIcon = false;
};

class AlertDisplay {
 public:
  virtual ~AlertDisplay() = default;
  virtual void DisplayMessage(const AlertMessage& message) = 0;
};

// Until a program has its windows: the message on standard error.
class StandardErrorAlert : public AlertDisplay {
 public:
  void DisplayMessage(const AlertMessage& message) override;
};

// Keeps the messages for tests.
class RecordingAlertDisplay : public AlertDisplay {
 public:
  void DisplayMessage(const AlertMessage& message) override { shown.push_back(message); }
  std::vector<AlertMessage> shown;
};

}  // namespace qm::services
