// A control of the caller shown inside a file dialog while it is open: added
// to the dialog's grid to the right of its controls or below them, the dialog
// growing by the control's size, and given back to its old parent, place and
// size, hidden, when the dialog finishes or is destroyed.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace qm::controls {

class HostedPanel : public QObject {
 public:
  // `below` false: a new column right of all rows; true: a new row under all columns.
  HostedPanel(QFileDialog* dialog, QWidget* panel, bool below);
  ~HostedPanel() override;

  void giveBack();

 private:
  QPointer<QWidget> panel_;
  QPointer<QWidget> oldParent_;
  QRect oldGeometry_;
  QSize oldMinimumSize_;
  bool hosted_ = false;
};

}  // namespace qm::controls
