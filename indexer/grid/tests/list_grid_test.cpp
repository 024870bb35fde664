// The grid control: its stored settings, layout, scrolling and pictures.
#include "indexer/grid/list_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleFactory>

#include "indexer/grid/grid_drawing.h"

namespace qm::indexer {
namespace {

// The fixture only fixes the style and font; each test builds its own grid.
class ListGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
  }

  // A shown grid whose rows area holds `rows` rows of 16 pixels below the header.
  static void fitRows(ListGrid& grid, double rows) {
    grid.show();
    const int frame = grid.height() - grid.viewport()->height();
    const int border = grid.BorderStyle() == 1 ? 4 : 0;
    grid.resize(400, frame + grid.HeaderHeight() + border + static_cast<int>(rows * 16));
    QApplication::processEvents();
  }

  // Reads the grid's own back buffer, not the screen.
  static QColor pixel(const ListGrid& grid, int x, int y) { return grid.backBuffer().toImage().pixelColor(x, y); }
};

TEST_F(ListGridTest, EmptyStoreGivesTheDefaults) {
  ListGrid grid;
  grid.setGridColor(OleColor(0x123456));
  grid.setCheckBoxes(true);
  controls::PropertyBag empty;
  // Reading an empty bag resets values that were set before: the grid colour goes from 0x123456
  // back to 0xC0C0C0 and the check boxes go off.
  grid.ReadProperties(empty);
  EXPECT_EQ(OleColor(0xC0C0C0), grid.GridColor());
  EXPECT_FALSE(grid.CheckBoxes());
  EXPECT_TRUE(grid.FullRowSelect());
  EXPECT_TRUE(grid.ScrollTrack());
  EXPECT_EQ(2, grid.ThemeStyle());
  EXPECT_EQ(10, grid.CacheIncrement());
  EXPECT_EQ(0, grid.Cols());
  EXPECT_EQ(0, grid.ItemCount());
  controls::PropertyBag written;
  grid.WriteProperties(written);
  // A value left at its default, as GridColor is here, is not written.
  EXPECT_FALSE(written.contains("GridColor"));
}

TEST_F(ListGridTest, StoredSettingsComeBack) {
  ListGrid grid;
  // Each heading carries a leading alignment mark. After loading, '^' is expected to give
  // alignment 5 and '>' alignment 6.
  grid.setFormatString("<Name|^Size|>Date");
  grid.setCheckBoxes(true);
  grid.setThemeColor(3);
  grid.setRowHeightMin(300);
  controls::PropertyBag store;
  grid.WriteProperties(store);
  EXPECT_TRUE(store.contains("Checkboxes"));

  ListGrid loaded;
  loaded.ReadProperties(store);
  EXPECT_EQ(2, loaded.Cols());
  EXPECT_EQ("Size", loaded.ColHeading(1));
  EXPECT_EQ(5, loaded.ColAlignment(1));
  EXPECT_EQ(6, loaded.ColAlignment(2));
  EXPECT_EQ(1000.f, loaded.ColWidth(2));
  EXPECT_TRUE(loaded.CheckBoxes());
  // Theme colour 3 is stored, and after loading it gives the grid colour 0xC0FFC0.
  EXPECT_EQ(OleColor(0xC0FFC0), loaded.GridColor());
  EXPECT_EQ(300, loaded.RowHeightMin());
  controls::PropertyBag again;
  loaded.WriteProperties(again);
  ListGrid twice;
  twice.ReadProperties(again);
  // A second write and read gives the same format string back.
  EXPECT_EQ(loaded.FormatString(), twice.FormatString());
}

TEST_F(ListGridTest, WritesEveryKeyInTheTableOrder) {
  using Value = controls::PropertyBag::Value;
  // Lists every key in the order WriteProperties is expected to write them, together with values
  // that differ from the defaults.
  const std::pair<const char*, Value> stored[] = {
      {"Font", controls::PropertyFont{"DejaVu Serif", 11}},
      {"BackColor", OleColor(0xF0F0F0)},
      {"BackColorBkg", OleColor(0x404040)},
      {"BackColorEdit", OleColor(0xE0FFFF)},
      {"BackColorFixed", OleColor(0xD0D0D0)},
      {"BackColorSel", OleColor(0x8FC5B5)},
      {"ForeColor", OleColor(0x202020)},
      {"ForeColorEdit", OleColor(0x101010)},
      {"ForeColorFixed", OleColor(0x303030)},
      {"ForeColorSel", OleColor(0xE1F9F7)},
      {"ForeColorTotals", OleColor(0xFF0000)},
      {"GridColor", OleColor(0xC0FFC0)},
      {"ProgressBarColor", OleColor(0x00FF00)},
      {"BorderStyle", std::int32_t{0}},
      {"DisplayEllipsis", false},
      {"FocusRectMode", std::int32_t{2}},
      {"FocusRectColor", OleColor(0x385D3F)},
      {"FocusRectStyle", std::int32_t{0}},
      {"GridLines", false},
      {"GridLineWidth", std::int32_t{2}},
      {"ThemeColor", std::int32_t{3}},
      {"ThemeStyle", std::int32_t{3}},
      {"AllowUserResizing", std::int32_t{1}},
      {"Checkboxes", true},
      {"ColumnHeaders", false},
      {"ColumnSort", true},
      {"Editable", true},
      {"EditTrigger", std::int32_t{18}},
      {"FullRowSelect", false},
      {"HotHeaderTracking", false},
      {"MultiSelect", true},
      {"Redraw", false},
      {"ScrollTrack", false},
      {"CacheIncrement", std::int32_t{25}},
      {"Enabled", false},
      {"FormatString", std::string("<Name|^Size")},
      {"Locked", true},
      {"RowHeightMin", std::int32_t{300}},
      {"ScaleUnits", std::int32_t{3}},
      {"SearchColumn", std::int32_t{1}},
  };
  controls::PropertyBag store;
  // The keys are stored in reverse, so the written order cannot simply follow the order in which
  // they were stored.
  for (auto key = std::rbegin(stored); key != std::rend(stored); ++key) {
    std::visit([&](const auto& value) { store.WriteProperty(key->first, value); }, key->second);
  }
  ListGrid grid;
  grid.ReadProperties(store);
  // The colour scheme put the window colours back to their defaults.
  grid.setBackColor(OleColor(0xF0F0F0));
  grid.setForeColor(OleColor(0x202020));
  controls::PropertyBag written;
  grid.WriteProperties(written);
  std::vector<std::string> expected;
  for (const auto& [key, value] : stored) expected.emplace_back(key);
  EXPECT_EQ(expected, written.names());
  for (const auto& [key, value] : stored) {
    std::visit([&](const auto& kept) { EXPECT_EQ(kept, written.ReadProperty(key, decltype(kept){})) << key; }, value);
  }
}

TEST_F(ListGridTest, SettersReportTheirPropertyName) {
  ListGrid grid;
  QStringList names;
  // Only CheckBoxes and ColumnSort are reported. Setting the image list and adding a column report
  // nothing. The reported name "CheckBoxes" differs in case from the stored key "Checkboxes".
  QObject::connect(&grid, &ListGrid::PropertyChanged, [&](const QString& name) { names << name; });
  grid.setCheckBoxes(true);
  grid.setColumnSort(true);
  grid.setImageList(nullptr);
  grid.AddColumn("file");
  EXPECT_EQ(QStringList({"CheckBoxes", "ColumnSort"}), names);
}

TEST_F(ListGridTest, ThemeColourRepaintsWhileRedrawIsOff) {
  ListGrid grid;
  grid.AddColumn("file", 1500);
  grid.AddItem("oven_2.vad");
  fitRows(grid, 5);
  grid.setRedraw(false);
  // Redraw is off, yet the change must repaint. x 0 is the vertical grid line (see the pictures
  // test), so the pixel shows the new scheme's line colour only if a repaint happened.
  grid.setThemeColor(2);
  EXPECT_EQ(OleColor(0xF1D8C9), grid.BackColorSel());
  EXPECT_EQ(plainColor(0xEBEBEB), pixel(grid, 0, grid.HeaderHeight() + 5));
  grid.setThemeColor(0);
  EXPECT_EQ(OleColor(0xEBEBEB), grid.GridColor());
}

TEST_F(ListGridTest, VisibleRowsRoundHalvesToEven) {
  ListGrid grid;
  fitRows(grid, 10.5);
  EXPECT_EQ(10, grid.ItemsVisible());
  // 10.5 rows gives 10, while 2 more pixels make 10.625 rows, which gives 11.
  grid.resize(400, grid.height() + 2);  // 10.625 rows
  QApplication::processEvents();
  EXPECT_EQ(11, grid.ItemsVisible());
}

TEST_F(ListGridTest, TopRowStopsAtTheLastPage) {
  ListGrid grid;
  grid.AddColumn("file", 1500);
  for (int i = 0; i < 100; ++i) grid.AddItem(QString("oven_%1.vad").arg(i));
  fitRows(grid, 10);
  EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
  // With 100 rows and 10 shown, the top row stops at 100 − 10 = 90, while the current row still
  // moves to 95.
  grid.setTopRow(95);
  EXPECT_EQ(90, grid.TopRow());
  EXPECT_EQ(95, grid.Row());
  // 10 rows remain and fit in the 10-row area, so Refresh hides the bar.
  for (int i = 0; i < 90; ++i) grid.RemoveItem(0);
  grid.Refresh();
  EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
}

TEST_F(ListGridTest, PicturesShowBackgroundSelectionProgressAndLines) {
  ListGrid grid;
  grid.setScaleUnits(3);
  // Columns span x 0–119 and x 120–219.
  grid.AddColumn("file", 120);
  grid.AddColumn("done", 100, 4, ColTypeProgress);
  grid.AddItem("oven_2.vad");
  grid.AddItem("kiln_1.vad");
  grid.setCellProgressValue(0, 1, 100);
  grid.setItemSelected(1, true);
  fitRows(grid, 4);
  const int header = grid.HeaderHeight();
  const int firstRow = header;
  const int secondRow = header + 16;
  const QColor background = grid.BackColorBkg().toColor(grid.palette()).value();
  EXPECT_EQ(background, pixel(grid, 230, firstRow + 8)) << "right of the last column";
  EXPECT_EQ(grid.GridColor().toColor(grid.palette()).value(), pixel(grid, 0, firstRow + 8)) << "line at x = 0";
  const QColor bar = grid.ProgressBarColor().toColor(grid.palette()).value();
  // The bar at 100 fills x 122 through 217 and y 3 through 13 of the row, leaving two pixels clear
  // on each side across the 120–219 column.
  EXPECT_EQ(bar, pixel(grid, 122, firstRow + 3));
  EXPECT_EQ(bar, pixel(grid, 217, firstRow + 13));
  EXPECT_NE(bar, pixel(grid, 218, firstRow + 8));
  const QColor selection = grid.BackColorSel().toColor(grid.palette()).value();
  EXPECT_EQ(selection, pixel(grid, 110, secondRow + 2));
}

// passCount and scrollBarUpdateCount count paint passes and scroll bar updates. While redraw is
// off, added rows and setters change neither; turning redraw on again adds exactly one of each.
TEST_F(ListGridTest, RedrawOffHoldsBackToOneUpdateAndOnePass) {
  ListGrid grid;
  grid.AddColumn("file", 1500);
  for (int i = 0; i < 20; ++i) grid.AddItem(QString("oven_%1.vad").arg(i));
  fitRows(grid, 5);
  grid.setRedraw(false);
  const int passes = grid.passCount();
  const int updates = grid.scrollBarUpdateCount();
  for (int i = 0; i < 20; ++i) grid.AddItem(QString("kiln_%1.vad").arg(i));
  grid.setGridColor(OleColor(0xFF));
  grid.setCheckBoxes(true);
  EXPECT_EQ(passes, grid.passCount());
  EXPECT_EQ(updates, grid.scrollBarUpdateCount());
  grid.setRedraw(true);
  EXPECT_EQ(passes + 1, grid.passCount());
  EXPECT_EQ(updates + 1, grid.scrollBarUpdateCount());
}

TEST_F(ListGridTest, ThumbDragWithoutTrackingRepaintsOnceAtTheEnd) {
  ListGrid grid;
  grid.AddColumn("file", 1500);
  for (int i = 0; i < 100; ++i) grid.AddItem(QString("oven_%1.vad").arg(i));
  fitRows(grid, 10);
  int scrolls = 0;
  QObject::connect(&grid, &ListGrid::Scroll, [&] { ++scrolls; });
  QScrollBar* bar = grid.verticalScrollBar();
  // Tracking only changes the painting: Scroll fires for each slider move either way. Without
  // tracking, a single pass comes when the slider is released.
  for (const bool track : {false, true}) {
    SCOPED_TRACE(track);
    grid.setScrollTrack(track);
    scrolls = 0;
    const int passes = grid.passCount();
    bar->setSliderDown(true);
    // The bar's value follows the slider while it is held, so each loop moves the top row by 20 +
    // 15. Two loops from 0 end at 70.
    bar->setSliderPosition(bar->value() + 20);
    bar->setSliderPosition(bar->value() + 15);
    EXPECT_EQ(2, scrolls);
    EXPECT_EQ(track ? passes + 2 : passes, grid.passCount());
    bar->setSliderDown(false);
    EXPECT_EQ(track ? passes + 2 : passes + 1, grid.passCount());
    EXPECT_EQ(bar->value(), grid.TopRow());
  }
  EXPECT_EQ(70, grid.TopRow());
}

TEST_F(ListGridTest, FocusRectangleFramesTheCurrentRowOrCell) {
  const QColor focusColour(255, 255, 0);
  // Each case gives the expected rectangle in row coordinates; it is moved down by RowTop(1)
  // before being compared.
  const struct {
    const char* label;
    int mode;
    int style;
    bool fullRow;
    bool checkBoxes;
    QRect expected;  // empty: no rectangle
  } cases[] = {
      {"row", 1, 1, true, false, QRect(QPoint(3, 1), QPoint(159, 15))},
      {"row after the check boxes", 1, 1, true, true, QRect(QPoint(12, 1), QPoint(159, 15))},
      {"row without full-row selection", 1, 1, false, false, {}},
      {"cell", 2, 1, false, false, QRect(QPoint(100, 1), QPoint(159, 15))},
      {"first cell after the gutter", 2, 1, true, true, QRect(QPoint(15, 1), QPoint(99, 15))},
      {"mode 0", 0, 1, true, false, {}},
      {"style 2", 1, 2, true, false, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    ListGrid grid;
    grid.setScaleUnits(3);
    grid.AddColumn("file", 100);
    grid.AddColumn("result", 60);
    grid.AddItem("oven_2.vad\tavailable");
    grid.AddItem("kiln_1.vad\tindicated");
    grid.setFocusRectMode(test.mode);
    grid.setFocusRectStyle(test.style);
    grid.setFullRowSelect(test.fullRow);
    grid.setCheckBoxes(test.checkBoxes);
    fitRows(grid, 4);
    grid.setRow(1);
    // In cell mode with check boxes, column 0 is used, so its cell starts after the check gutter.
    grid.setCol(test.mode == 2 && test.checkBoxes ? 0 : 1);
    const auto framed = [&] {
      const QImage image = grid.backBuffer().toImage();
      QRect box;
      int count = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          // Only pixels of exactly `focusColour` are counted, and their bounding box is collected.
          if (image.pixelColor(x, y) != focusColour) continue;
          box |= QRect(x, y, 1, 1);
          ++count;
        }
      }
      return std::pair{box, count};
    };
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&grid, &out);
    EXPECT_EQ(0, framed().second) << "no focus, no rectangle";
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&grid, &in);
    const auto [box, count] = framed();
    if (test.expected.isNull()) {
      EXPECT_EQ(0, count);
    } else {
      const QRect expected = test.expected.translated(0, grid.RowTop(1));
      EXPECT_EQ(expected, box);
      // For example, the "row" case gives a 157 × 15 box, so 2 × (157 + 15) − 4 = 340 pixels,
      // which is an outline one pixel thick.
      EXPECT_EQ(2 * (expected.width() + expected.height()) - 4, count) << "a one-pixel frame";
    }
  }
}

TEST_F(ListGridTest, DisabledGridIgnoresTheFocus) {
  controls::PropertyBag store;
  // The grid is disabled through the store; a focus-in must then cause no paint pass.
  store.WriteProperty("Enabled", false);
  ListGrid grid;
  grid.ReadProperties(store);
  grid.setScaleUnits(3);
  grid.AddColumn("file", 100);
  grid.AddItem("oven_2.vad");
  fitRows(grid, 4);
  grid.setRow(0);
  const int passes = grid.passCount();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&grid, &in);
  EXPECT_EQ(passes, grid.passCount());
}

TEST_F(ListGridTest, ColumnAddedAfterItemsIsPaintedAndSorted) {
  ListGrid grid;
  grid.setScaleUnits(3);
  grid.AddColumn("file", 100);
  grid.AddItem("oven_2.vad");
  grid.AddItem("kiln_1.vad");
  // The column is added after the rows exist, and only row 0 gets a size.
  grid.AddColumn("size", 60, 4, ColTypeNumber);
  grid.setCellText(0, 1, "182");
  fitRows(grid, 4);
  const QColor rowColour = grid.BackColor().toColor(grid.palette()).value();
  // x 150 in row 1 lies in the new column, which must be painted in the row colour.
  EXPECT_EQ(rowColour, pixel(grid, 150, grid.HeaderHeight() + 16 + 8));
  // After this sort, the row whose size cell is empty comes first, and "182" moves to index 1.
  grid.Sort(1, 1);
  EXPECT_EQ("kiln_1.vad", grid.CellText(0, 0));
  EXPECT_EQ(1, grid.FindItem("182", 1));
}

TEST_F(ListGridTest, HeaderClickSortsAndDropsABadDate) {
  ListGrid grid;
  grid.setScaleUnits(3);
  grid.AddColumn("file", 100);
  grid.AddColumn("recorded", 100, 4, ColTypeDate);
  // The separator in these two strings is a literal tab character. "yesterday" is not a date in
  // the date column.
  grid.AddItem("oven_2.vad	yesterday");
  grid.AddItem("kiln_1.vad	" + QLocale::system().toString(QDate(2026, 11, 3), QLocale::ShortFormat));
  grid.setColumnSort(true);
  fitRows(grid, 4);
  const auto click = [&](QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
      QApplication::sendEvent(grid.viewport(), &event);
    }
  };
  int sorted = 0;
  int clicks = 0;
  QObject::connect(&grid, &ListGrid::SortComplete, [&] { ++sorted; });
  QObject::connect(&grid, &ListGrid::Click, [&] { ++clicks; });
  // x 50 is the file header and x 150 the recorded header. Both clicks emit Click, but only one
  // SortComplete is expected, and kiln_1 stays first after both.
  click({50, 5});
  EXPECT_EQ("kiln_1.vad", grid.CellText(0, 0));
  click({150, 5});
  EXPECT_EQ("kiln_1.vad", grid.CellText(0, 0));
  EXPECT_EQ(1, sorted);
  EXPECT_EQ(2, clicks);
}

TEST_F(ListGridTest, ScaleUnitsConvertThroughTheScreen) {
  // 96 pixels per inch horizontally and 120 vertically. The cases work out as: units 1 is 1440 per
  // inch, 2 is 72 per inch, 5 is inches, 6 is millimetres, 7 is centimetres and 8 is 2540 per
  // inch. Units 4 is 1/12 inch horizontally (2 → 16) and 1/6 inch vertically (1 → 20). Units 0, 3
  // and 9 pass the value through. Each case is checked in both directions.
  const services::ScreenResolution screen{96, 120};
  const std::tuple<int, double, Axis, double> cases[] = {
      {1, 1440, Axis::Horizontal, 96}, {2, 72, Axis::Vertical, 120},   {3, 17, Axis::Horizontal, 17},
      {4, 2, Axis::Horizontal, 16},    {4, 1, Axis::Vertical, 20},     {5, 0.5, Axis::Horizontal, 48},
      {6, 25.4, Axis::Horizontal, 96}, {7, 2.54, Axis::Vertical, 120}, {8, 2540, Axis::Horizontal, 96},
      {0, 33, Axis::Horizontal, 33},   {9, 33, Axis::Vertical, 33},
  };
  for (const auto& [units, value, axis, pixels] : cases) {
    EXPECT_NEAR(pixels, scaleToPixels(units, value, axis, screen), 1e-9) << units;
    EXPECT_NEAR(value, pixelsToScale(units, pixels, axis, screen), 1e-9) << units;
  }
}

TEST_F(ListGridTest, ItemImageTakesNumbersAndKeys) {
  ListGrid grid;
  GridImageList images(QSize(16, 16));
  QPixmap picture(16, 16);
  picture.fill(Qt::blue);
  images.add(picture, "vel");
  images.add(picture, "teal");
  grid.AddColumn("file");
  grid.AddItem("oven_2.vad");
  // A numeric string is kept as an index, even without an image list.
  grid.setItemImage(0, QString("3"));
  EXPECT_EQ(3, grid.ItemImage(0).toInt());
  grid.setItemImage(0, QString("teal"));  // no image list yet
  EXPECT_EQ(0, grid.ItemImage(0).toInt());
  grid.setImageList(&images);
  grid.setItemImage(0, QString("teal"));
  EXPECT_EQ("teal", grid.ItemImage(0).toString());
  // A key that is not in the list gives 0.
  grid.setItemImage(0, QString("sorrel"));
  EXPECT_EQ(0, grid.ItemImage(0).toInt());
}

TEST_F(ListGridTest, NarrowColumnsShowNoSortArrow) {
  ListGrid grid;
  grid.setScaleUnits(3);
  grid.setThemeStyle(4);  // no frame: only the arrow is dark
  grid.AddColumn("", 8);
  grid.AddColumn("", 20);
  grid.AddItem("a\tb");
  grid.AddItem("b\ta");
  fitRows(grid, 4);
  // A pixel counts as dark when its lightness is below 200.
  const auto darkInHeader = [&](int from, int to) {
    const QImage image = grid.backBuffer().toImage();
    int dark = 0;
    for (int y = 0; y < grid.HeaderHeight(); ++y) {
      for (int x = from; x < to; ++x) dark += image.pixelColor(x, y).lightness() < 200;
    }
    return dark;
  };
  grid.Sort(0, 1);
  // The 8-pixel column is too narrow, so sorting it draws no arrow.
  EXPECT_EQ(0, darkInHeader(0, 8));
  grid.Sort(1, 1);
  EXPECT_EQ(25, darkInHeader(8, 28));  // 9 + 7 + 5 + 3 + 1 pixels
}

TEST_F(ListGridTest, StyleChangeRepaintsThenReportsTheTheme) {
  ListGrid grid;
  fitRows(grid, 2);
  const int passes = grid.passCount();
  int changes = 0;
  // The check inside the handler requires the repaint to have happened before ThemeChanged is
  // emitted.
  QObject::connect(&grid, &ListGrid::ThemeChanged, [&] {
    ++changes;
    EXPECT_GT(grid.passCount(), passes);
  });
  QPalette colors = grid.palette();
  colors.setColor(QPalette::Window, Qt::darkGreen);
  grid.setPalette(colors);
  EXPECT_EQ(1, changes);
}

TEST_F(ListGridTest, FallbackHeaderLookAlone) {
  QPixmap picture(40, 20);
  // Magenta makes any pixel the call leaves unpainted stand out.
  picture.fill(Qt::magenta);
  QPainter painter(&picture);
  drawHeaderFallback(painter, QRect(0, 0, 40, 20), 1, Qt::gray);
  painter.end();
  const QImage image = picture.toImage();
  // Look 1 in gray fills the inside with gray, draws the bottom row (y 19) in 0xB2C2C5, and draws
  // the left column (x 0) in white.
  EXPECT_EQ(QColor(Qt::gray), image.pixelColor(20, 5));
  EXPECT_EQ(plainColor(0xB2C2C5), image.pixelColor(20, 19));
  EXPECT_EQ(plainColor(0xFFFFFF), image.pixelColor(0, 5));
}

}  // namespace
}  // namespace qm::indexer
