// The preview panel `pBack` that the pages' open dialogs host: the name of
// the file selected in the dialog, its recorder header summary when it is a
// data file of a known family, and its file-system times.
#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bindings/reader_functions.h"
#include "app/services/reports/list_sink.h"

class QLabel;
class QTreeWidget;

namespace qm::controls {
class b8GradLine;
}

namespace qm::services {
struct ProgramContext;
}

namespace qm::pages {

// The list as the summaries write it: each line's label and value in two
// columns, split at its first tab; the background as they colour it.
class FileInfoList : public services::ListSink {
 public:
  explicit FileInfoList(QTreeWidget& list) : list_(list) {}
  void clear() override;
  void appendLine(const std::string& line) override;
  void setBackgroundColour(std::uint32_t colour) override;
  std::size_t lineCount() const override;

 private:
  QTreeWidget& list_;
};

class FileInfoPreview : public QWidget {
  Q_OBJECT

 public:
  // `readers` must outlive the panel.
  FileInfoPreview(services::ProgramContext& context, const bindings::ReaderFunctions& readers,
                  QWidget* parent = nullptr);

  // Lays the list out inside its clipping box so that its border lies
  // outside the visible area; again whenever a dialog resizes the panel.
  void DoCheapThings();

  // A new dialog: no name, an empty list.
  void clear();
  // The file now selected: its name, the summary its last three letters
  // (any case) pick, Lumo files ("LDS", "LEV") only `withLumo`, then its
  // times. A file gone since it was selected leaves the list as it is; no
  // error leaves this call.
  void previewFile(const QString& path, bool withLumo);

  QLabel* lbl_manuopeninfo;
  controls::b8GradLine* lblFileName;
  QWidget* pic_fileinfo;
  QTreeWidget* lst_fileinfo;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showSummary(const std::string& path, bool withLumo);

  services::ProgramContext& context_;
  const bindings::ReaderFunctions& readers_;
  FileInfoList list_;
};

}  // namespace qm::pages
