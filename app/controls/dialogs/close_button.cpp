/*
 * Turns a window's close command off by attaching a named child object that swallows its Close
 * events and remembers the window flags of that moment. Turning it on deletes that child and puts
 * the flags back. The child's presence is the only state, so EnableCloseButton finds it by name to
 * learn the current setting.
 */
#include "app/controls/dialogs/close_button.h"

#include <QCloseEvent>
#include <QVariant>

namespace qm::controls {
namespace {

const char kGuardName[] = "qm_close_guard";
const char kFlagsProperty[] = "windowFlagsBefore";

// Lives as a child of the window while its close command is off.
class CloseGuard : public QObject {
 public:
  explicit CloseGuard(QWidget* window) : QObject(window) {
    setObjectName(kGuardName);
    // Saved so that turning it on restores exactly these flags, not merely the flags minus the
    // hints added here.
    setProperty(kFlagsProperty, QVariant::fromValue(window->windowFlags().toInt()));
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    // Ignoring tells the closer that the window refused; returning true keeps the event from the
    // window.
    event->ignore();
    return true;
  }
};

void setFlags(QWidget* window, Qt::WindowFlags flags) {
  const bool visible = window->isVisible();
  window->setWindowFlags(flags);  // hides the window
  if (visible) window->show();
}

}  // namespace

void EnableCloseButton(QWidget* window, bool enable) {
  if (!window) throw CloseButtonError("modCloseBtn::EnableCloseButton() - Invalid Window Handle");
  QObject* guard = window->findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly);
  // A guard exists exactly while closing is off, so a request that matches the current state
  // returns here.
  if (enable == !guard) return;
  if (enable) {
    const auto before = Qt::WindowFlags::fromInt(guard->property(kFlagsProperty).toInt());
    delete guard;
    if (window->isWindow()) setFlags(window, before);
    return;
  }
  new CloseGuard(window);
  if (window->isWindow()) {
    // Without the customize hint the window system draws its standard buttons.
    setFlags(window, (window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint) &
                         ~Qt::WindowCloseButtonHint);
  }
}

}  // namespace qm::controls
