// Shows four grids of recorder files, one per header look, and saves the
// window as <out folder>/shot.png.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "indexer/grid/list_grid.h"

namespace {

using qm::indexer::GridImageList;
using qm::indexer::ListGrid;

// A small page with a folded corner, tinted per recorder family.
QPixmap fileIcon(const QColor& tint) {
  // The pixmap starts transparent, so only the drawn page shows. Its 16 by 16 size matches the
  // size the image list is made with in main.
  QPixmap icon(16, 16);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setPen(QColor(60, 60, 60));
  painter.setBrush(tint);
  painter.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
  // These two lines draw the fold: the outline's top edge stops at x 10 and cuts across to (13,
  // 4).
  painter.drawLine(10, 1, 10, 4);
  painter.drawLine(10, 4, 13, 4);
  return icon;
}

// One grid row. The first three strings become the tab-separated text cells, `done` feeds the
// progress column, and `icon` names an image added in main.
struct Recording {
  const char* file;
  const char* recorded;
  const char* size;
  int done;
  bool checked;
  const char* icon;
};

const Recording kRecordings[] = {
    {"oven_2.vds", "03.11.2026 14:05", "182 KB", 100, true, "vel"},
    {"kiln_1.vev", "03.11.2026 09:41", "96 KB", 100, true, "vel"},
    {"dryer_A.vad", "02.11.2026 22:17", "1.204 KB", 65, false, "sorrel"},
    {"press_07.vbd", "01.11.2026 06:30", "48 KB", 30, false, "teal"},
    {"line3_cool.lds", "31.10.2026 18:12", "512 KB", 0, true, "lumo"},
};

// Redraw stays off while columns and rows are added and comes back on only after sorting and
// selecting.
ListGrid* makeGrid(int look, GridImageList* images, QWidget* parent) {
  auto* grid = new ListGrid(parent);
  grid->setRedraw(false);
  grid->setImageList(images);
  grid->setCheckBoxes(true);
  grid->setThemeStyle(look);
  grid->AddColumn("File", 2400);
  grid->AddColumn("Recorded", 2200, 4, qm::indexer::ColTypeText);
  grid->AddColumn("Size", 1300, 6, qm::indexer::ColTypeNumber);
  grid->AddColumn("Done", 1500, 4, qm::indexer::ColTypeProgress);
  for (const Recording& recording : kRecordings) {
    // The tab-separated text fills the File, Recorded and Size cells of one row. The returned row
    // index is used for the image and the progress value.
    const int row = grid->AddItem(QString("%1\t%2\t%3").arg(recording.file, recording.recorded, recording.size), 0,
                                  recording.checked);
    grid->setItemImage(row, QString::fromLatin1(recording.icon));
    // Column 3 is "Done", the one added as ColTypeProgress.
    grid->setCellProgressValue(row, 3, recording.done);
  }
  grid->Sort(0, 1);
  // Selection and current cell are set after Sort, so row 1 is counted in the order Sort leaves.
  grid->setItemSelected(1, true);
  grid->setRow(1);
  grid->setCol(0);
  grid->setRedraw(true);
  grid->setFixedSize(560, 128);
  return grid;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Exit codes: 2 for wrong usage, 1 when the shot is not saved, 0 when it is.
  if (argc != 2) {
    std::fprintf(stderr, "usage: listgrid_preview <out folder>\n");
    return 2;
  }
  const QString outFolder = QString::fromLocal8Bit(argv[1]);
  QApplication::setFont(QFont("DejaVu Sans", 9));

  QWidget window;
  window.setWindowTitle("ListGrid");
  // Images are keyed by the same names as the `icon` field of kRecordings. The window owns the
  // list, and all four grids share it.
  auto* images = new GridImageList(QSize(16, 16), &window);
  images->add(fileIcon(QColor(255, 210, 120)), "vel");
  images->add(fileIcon(QColor(150, 200, 255)), "sorrel");
  images->add(fileIcon(QColor(160, 230, 170)), "teal");
  images->add(fileIcon(QColor(230, 170, 230)), "lumo");
  auto* layout = new QVBoxLayout(&window);
  const char* looks[] = {"0: raised buttons", "1: flat buttons", "2: style header", "3: gradient"};
  ListGrid* focused = nullptr;
  for (int look = 0; look < 4; ++look) {
    layout->addWidget(new QLabel(QString("Header look %1").arg(looks[look]), &window));
    ListGrid* grid = makeGrid(look, images, &window);
    layout->addWidget(grid);
    // Only the look-2 grid gets focus, so the shot shows one focused grid beside three unfocused
    // ones.
    if (look == 2) focused = grid;
  }
  window.show();
  window.activateWindow();
  focused->setFocus();

  int status = 1;
  // The grab waits 500 ms for the window to show and paint. `status` stays 1 unless the save
  // succeeds, and quit ends exec, so main returns it.
  QTimer::singleShot(500, [&] {
    QDir().mkpath(outFolder);
    status = window.grab().save(QDir(outFolder).filePath("shot.png")) ? 0 : 1;
    application.quit();
  });
  application.exec();
  return status;
}
