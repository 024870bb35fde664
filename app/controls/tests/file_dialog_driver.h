// Drives a modal file dialog from inside its own event loop: the test's
// steps run once the dialog is open and see the names its list shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "testsupport/eventually.h"

namespace qm::controls {

inline QFileDialog* openFileDialog() {
  QFileDialog* dialog = nullptr;
  static_cast<void>(QTest::qWaitFor(
      [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; },
      testsupport::kPatienceMs));
  return dialog;
}

// Runs `steps` on the dialog once it is open; a dialog left open afterwards
// is cancelled, so a failing test never hangs.
inline void whenOpen(std::function<void(QFileDialog&)> steps) {
  QTimer::singleShot(0, [steps] {
    QPointer<QFileDialog> dialog = openFileDialog();
    if (!dialog) {
      ADD_FAILURE() << "no dialog opened";
      return;
    }
    steps(*dialog);
    if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) dialog->reject();
  });
}

// Presses the dialog's accept button.
inline void acceptDialog(QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); }

// The view that shows the files: the detail view unless the list is shown.
inline QAbstractItemView& fileList(QFileDialog& dialog) {
  auto* list = dialog.findChild<QAbstractItemView*>("listView");
  return list->isVisible() ? *list : *dialog.findChild<QAbstractItemView*>("treeView");
}

inline QStringList shownNames(QFileDialog& dialog) {
  QAbstractItemView& view = fileList(dialog);
  QStringList names;
  for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row) {
    names << view.model()->index(row, 0, view.rootIndex()).data().toString();
  }
  return names;
}

// The list's entry of `name`, once the list shows it.
inline QModelIndex shownEntry(QFileDialog& dialog, const QString& name) {
  // The dialog's model lists the folder in a thread of its own.
  static_cast<void>(QTest::qWaitFor([&] { return shownNames(dialog).contains(name); }, testsupport::kPatienceMs));
  QAbstractItemView& view = fileList(dialog);
  const auto row = shownNames(dialog).indexOf(name);
  return row < 0 ? QModelIndex() : view.model()->index(static_cast<int>(row), 0, view.rootIndex());
}

}  // namespace qm::controls
