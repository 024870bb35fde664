// A small notification window at the lower right of the screen's work area:
// it slides up (or fades in), shows a message, and leaves by itself after its
// display time or when clicked. Each message gets a window of its own, which
// deletes itself when it has left.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/services/alert/alert_slots.h"

class QLabel;

namespace qm::services {

class frmAlertWindow : public QWidget {
 public:
  // Hidden, just below the work area, with the lowest free slot of `slotStack`,
  // which must outlive the window.
  explicit frmAlertWindow(AlertSlots& slotStack);
  ~frmAlertWindow() override;

  // DisplaySeconds > 0: leaves after that time; 0: stays until clicked, no
  // close image; < 0: stays until CloseActivate, clicks are ignored, and the
  // message is shown as given (else it starts with an empty line). iBackColor
  // is 0x00BBGGRR.
  void DisplayMessage(const std::string& sMessage, std::int32_t DisplaySeconds, bool bFade, bool bAutoFit,
                      bool bSquare, std::uint32_t iBackColor, bool bErrorIcon);

  // Setting true makes the window leave now, even when clicks are ignored.
  void setCloseActivate(bool vNewValue);
  bool CloseActivate() const { return false; }

  // One tick of the movement timer (10 ms: the display time counts 100 ticks
  // a second); tests call it directly.
  void Timer1_Timer();
  QTimer& Timer1() { return timer_; }
  int slot() const { return slot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fadeTick();
  void slideTick();
  void applyFadeLevel(double level);
  void setStayOnTop(bool on);
  void moveTop(double top);
  int targetTop() const;
  void releaseSlot();

  AlertSlots& slotStack_;
  int slot_ = 0;
  QTimer timer_;
  QLabel* lblMessage_ = nullptr;
  QLabel* img_error_ = nullptr;
  QLabel* Image1_ = nullptr;

  std::int64_t ticksLeft_ = 0;  // a display time in ticks can exceed 32 bits
  bool hold_ = false;
  bool noClickClose_ = false;
  bool fade_ = false;
  bool square_ = false;
  bool arrived_ = false;
  bool leaving_ = false;
  double step_ = 0;  // sliding: pixels a tick; fading: the fade level, 100 transparent to 0 opaque
  double top_ = 0;   // kept apart from y() so steps of a fraction of a pixel add up
  int workAreaBottom_ = 0;
  int screenHeight_ = 0;
  std::uint32_t backColor_ = 0;
};

}  // namespace qm::services
