/*
 * Moves a caller's widget into a file dialog's grid after recording its parent, geometry and
 * minimum size, so that giveBack can restore all three. giveBack runs when the dialog finishes,
 * when it is destroyed and from the destructor, but acts only once.
 */
#include "app/controls/dialogs/hosted_panel.h"

#include <QGridLayout>

namespace qm::controls {

HostedPanel::HostedPanel(QFileDialog* dialog, QWidget* panel, bool below)
    : QObject(nullptr), panel_(panel), oldParent_(panel->parentWidget()), oldGeometry_(panel->geometry()),
      oldMinimumSize_(panel->minimumSize()) {
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid) return;
  const QSize before = dialog->size();
  const QSize own = panel->size();
  if (below) {
    // The minimum keeps the grid from squeezing the panel below its own size.
    panel->setMinimumHeight(own.height());
    grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    // Example: a 600x400 dialog, a panel 200 pixels high and a spacing of 6 give 600x606.
    dialog->resize(before.width(), before.height() + own.height() + grid->verticalSpacing());
  } else {
    panel->setMinimumWidth(own.width());
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    dialog->resize(before.width() + own.width() + grid->horizontalSpacing(), before.height());
  }
  panel->show();
  hosted_ = true;
  // Before the dialog deletes its children.
  connect(dialog, &QDialog::finished, this, &HostedPanel::giveBack);
  connect(dialog, &QObject::destroyed, this, &HostedPanel::giveBack);
}

HostedPanel::~HostedPanel() { giveBack(); }

void HostedPanel::giveBack() {
  // Clearing hosted_ makes later calls do nothing; a panel that has been deleted is skipped.
  if (!hosted_ || !panel_) return;
  hosted_ = false;
  if (QWidget* host = panel_->parentWidget(); host && host->layout()) host->layout()->removeWidget(panel_);
  panel_->hide();
  panel_->setParent(oldParent_);
  panel_->setMinimumSize(oldMinimumSize_);
  panel_->setGeometry(oldGeometry_);
}

}  // namespace qm::controls
