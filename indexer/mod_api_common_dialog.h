// The index program's open-file dialog: one existing file, the dialog centred
// on its owner window or on the screen.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace qm::indexer {

struct OpenDialogResult {
  std::int16_t count = 0;
  QStringList names;
  QString folder;  // ends with "/" when a file was chosen
  bool cancelled = false;
};

class modAPICommonDialog {
 public:
  // The centring that puts the dialog in the middle of its owner; any other
  // value centres it on the screen.
  static constexpr std::int16_t kCentreOnOwner = -1;

  // What the caller sets before a call. `fileName` is the name the last
  // chosen file left, offered again.
  struct OpenFileRecord {
    QStringList filter;  // name filters, "description (patterns)"
    QString title;
    QString initialDir;
    QString fileName;
  };

  OpenFileRecord& record() { return record_; }
  const OpenFileRecord& record() const { return record_; }

  OpenDialogResult OpenFileDialog(QWidget* owner, std::int16_t centring);

 private:
  OpenFileRecord record_;
};

}  // namespace qm::indexer
