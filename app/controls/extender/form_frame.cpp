/*
 * Finds and drives the frame of a form, which is the MDI sub-window that is its parent or else the
 * form itself. frameState reads minimised or maximised state from window flags. windowRect and
 * setWindowRect work in outer coordinates: a window's title bar and border are included, and a
 * child's geometry is used as it is.
 */
#include "app/controls/extender/form_frame.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace qm::controls {

QMdiSubWindow* subWindowFrame(QWidget& form) { return qobject_cast<QMdiSubWindow*>(form.parentWidget()); }

QWidget* formFrame(QWidget& form) {
  QMdiSubWindow* subWindow = subWindowFrame(form);
  return subWindow ? static_cast<QWidget*>(subWindow) : &form;
}

FrameState frameState(const QWidget& frame) {
  // A frame that is neither a window nor a sub-window is always reported as maximised.
  if (!frame.isWindow() && qobject_cast<const QMdiSubWindow*>(&frame) == nullptr) return FrameState::Maximised;
  const Qt::WindowStates state = frame.windowState();
  if (state & Qt::WindowMinimized) return FrameState::Minimised;
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return FrameState::Maximised;
  return FrameState::Normal;
}

bool isSizable(const QWidget& frame) { return frame.minimumSize() != frame.maximumSize(); }

QRect windowRect(const QWidget& frame) { return frame.isWindow() ? frame.frameGeometry() : frame.geometry(); }

void setWindowRect(QWidget& frame, const QRect& rect) {
  if (!frame.isWindow()) {
    frame.setGeometry(rect);
    return;
  }
  const QRect decorated = frame.frameGeometry();
  frame.move(rect.topLeft());
  // The decoration's extra size is taken off. Example: a frameGeometry of 410x330 around a 400x300
  // widget, asked for 500x400, resizes the widget to 490x370.
  frame.resize(rect.width() - (decorated.width() - frame.width()),
               rect.height() - (decorated.height() - frame.height()));
}

}  // namespace qm::controls
