// The alert windows of a program with a window system: each message gets a
// new window, and all of them share one stack of slots.
#pragma once

#include <QPointer>
#include <cstddef>
#include <functional>
#include <vector>

#include "app/services/alert/alert_slots.h"
#include "app/services/alert/frm_alert_window.h"
#include "app/services/reports/alert_display.h"

namespace qm::services {

class AlertWindows : public AlertDisplay {
 public:
  AlertWindows() = default;
  AlertWindows(const AlertWindows&) = delete;
  AlertWindows& operator=(const AlertWindows&) = delete;
  // Closes the windows still shown: they use the slots.
  ~AlertWindows() override;

  // Shows the message in a new window and returns at once; the window runs
  // and leaves on its own. Callable from any thread once the application runs.
  void DisplayMessage(const AlertMessage& message) override;

  const AlertSlots& alertSlots() const { return slotStack_; }

  // The windows shown and not yet gone.
  std::size_t shownCount() const { return shown_; }
  // Runs each time the last window shown is gone, so a program can live as
  // long as its alerts.
  void whenAllGone(std::function<void()> allGone) { allGone_ = std::move(allGone); }

 private:
  AlertSlots slotStack_;
  std::vector<QPointer<frmAlertWindow>> windows_;
  std::size_t shown_ = 0;
  std::function<void()> allGone_;
};

}  // namespace qm::services
