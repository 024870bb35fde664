// The owner-drawn grid control of the index program: a header of columns
// over rows of cells, drawn into a back buffer. A property X reads as X(...)
// and is written with setX(..., value). Failures throw GridError. Events are
// signals whose reference arguments are read back: connect them directly.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <cstdint>
#include <functional>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"
#include "app/services/helpers/twips.h"
#include "indexer/grid/grid_image_list.h"
#include "indexer/grid/grid_model.h"
#include "indexer/grid/grid_scale_units.h"

namespace qm::indexer {

using controls::OleColor;

// Measures derived from the properties by UpdateMetrics.
struct GridMetrics {
  // Side of the check box in pixels: the row height minus 4 for rows up to 16, and 16 for taller
  // rows.
  int CheckBoxSize = 0;
  // Left edge of the item image: after the check box, or at 3 without check boxes.
  int ImageLeft = 0;
  // Offset from the row top that centres the image; 0 without an image list.
  int ImageTop = 0;
  // Left edge of the text, past the check box and, with an image list, past the image and a
  // 2-pixel gap.
  int TextLeft = 0;
  // HeaderHeight at the time of the last UpdateMetrics call.
  int headerHeight = 0;
  // One of two fixed flag values, chosen by DisplayEllipsis.
  int TextFlags = 0;
};

// The control owns a GridModel that holds items, columns, the current cell and selection. The
// cell, column and item accessors below pass straight to the model, and the model calls back
// through the events set up in the constructor. The scroll bars hold the top row and the first
// shown column as indexes, and painting reads them from there.
class ListGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ListGrid(QWidget* parent = nullptr);
  ~ListGrid() override;

  // Content.
  int AddColumn(const QString& caption = {}, float width = 0, int alignment = 4, int dataType = 0,
                const QString& format = {});
  // Passes the item to the model and returns what the model returns.
  int AddItem(const QString& item = {}, int index = 0, bool checked = false);
  void RemoveItem(int index);
  // Clears the model as well as this widget's pointer state.
  void Clear();
  int CacheIncrement() const { return model_.CacheIncrement(); }
  void setCacheIncrement(int value);
  int CellAlignment(int row, int col) const { return model_.CellAlignment(row, col); }
  void setCellAlignment(int row, int col, int value) { model_.setCellAlignment(row, col, value); }
  // The model stores colours as raw values; the control wraps them in OleColor in both directions.
  OleColor CellBackColor(int row, int col) const { return OleColor(model_.CellBackColor(row, col)); }
  void setCellBackColor(int row, int col, OleColor value) { model_.setCellBackColor(row, col, value.value()); }
  bool CellChecked(int row, int col) const { return model_.CellChecked(row, col); }
  void setCellChecked(int row, int col, bool value) { model_.setCellChecked(row, col, value); }
  bool CellFontBold(int row, int col) const { return model_.CellFontBold(row, col); }
  void setCellFontBold(int row, int col, bool value) { model_.setCellFontBold(row, col, value); }
  bool CellFontItalic(int row, int col) const { return model_.CellFontItalic(row, col); }
  void setCellFontItalic(int row, int col, bool value) { model_.setCellFontItalic(row, col, value); }
  bool CellFontUnderline(int row, int col) const { return model_.CellFontUnderline(row, col); }
  void setCellFontUnderline(int row, int col, bool value) { model_.setCellFontUnderline(row, col, value); }
  OleColor CellForeColor(int row, int col) const { return OleColor(model_.CellForeColor(row, col)); }
  void setCellForeColor(int row, int col, OleColor value) { model_.setCellForeColor(row, col, value.value()); }
  int CellProgressValue(int row, int col) const { return model_.CellProgressValue(row, col); }
  void setCellProgressValue(int row, int col, int value) { model_.setCellProgressValue(row, col, value); }
  QString CellText(int row, int col) const { return model_.CellText(row, col); }
  void setCellText(int row, int col, const QString& value) { model_.setCellText(row, col, value); }
  int CheckedCount() const { return model_.CheckedCount(); }
  int Col() const { return model_.Col(); }
  // Moves the current column without scrolling it into view.
  void setCol(int value);
  int ColAlignment(int index) const { return model_.ColAlignment(index); }
  void setColAlignment(int index, int value) { model_.setColAlignment(index, value); }
  QString ColFormat(int index) const { return model_.ColFormat(index); }
  void setColFormat(int index, const QString& value) { model_.setColFormat(index, value); }
  QString ColHeading(int index) const { return model_.ColHeading(index); }
  void setColHeading(int index, const QString& value) { model_.setColHeading(index, value); }
  // Returns -1 for a column scrolled off to the left.
  int ColLeft(int index) const;
  int Cols() const { return model_.Cols(); }
  void setCols(int value) { model_.setCols(value); }
  int ColType(int index) const { return model_.ColType(index); }
  void setColType(int index, int value) { model_.setColType(index, value); }
  QString ColTag(int index) const { return model_.ColTag(index); }
  void setColTag(int index, const QString& value) { model_.setColTag(index, value); }
  bool ColVisible(int index) const { return model_.ColVisible(index); }
  void setColVisible(int index, bool value) { model_.setColVisible(index, value); }
  float ColWidth(int index) const { return model_.ColWidth(index); }
  void setColWidth(int index, float value) { model_.setColWidth(index, value); }
  void setItemBackColor(int index, OleColor value) { model_.setItemBackColor(index, value.value()); }
  // The column argument is ignored, and the checked state is the item's.
  bool ItemChecked(int index, int /*col*/ = 0) const { return model_.ItemChecked(index); }
  void setItemChecked(int index, int /*col*/, bool value) { model_.setItemChecked(index, value); }
  int ItemCount() const { return model_.ItemCount(); }
  int ItemData(int index) const { return model_.ItemData(index); }
  void setItemData(int index, int value) { model_.setItemData(index, value); }
  void setItemFontBold(int index, bool value) { model_.setItemFontBold(index, value); }
  void setItemForeColor(int index, OleColor value) { model_.setItemForeColor(index, value.value()); }
  // A number (or a text that reads as one) is an image number; any other
  // text is the key of an image of the image list.
  QVariant ItemImage(int index) const;
  // A number outside the int32 range, or an unknown key, stores 0 and does not redraw.
  void setItemImage(int index, const QVariant& value);
  bool ItemSelected(int index) const { return model_.ItemSelected(index); }
  void setItemSelected(int index, bool value) { model_.setItemSelected(index, value); }
  QString ItemTag(int index) const { return model_.ItemTag(index); }
  void setItemTag(int index, const QString& value) { model_.setItemTag(index, value); }
  int Row() const { return model_.Row(); }
  // Moves the current row without scrolling it into view.
  void setRow(int value);
  // Pixel top of a row, counted from TopRow below the header; any row above TopRow gets the header
  // height.
  int RowTop(int index) const;
  int SelectedCount() const { return model_.SelectedCount(); }

  // Editing.
  void BindControl(int col, QWidget* ctrl, int moveControl = 15);
  void EditCell(int row, int col);

  // Sorting and searching.
  void Sort(int sort = -1, int sortType = -1, int subSort = -1, int subSortType = -1);
  // A searchColumn of -1 uses the SearchColumn property.
  int FindItem(const QString& searchText, int searchColumn = -1, int searchMode = 0, bool matchCase = false) const;
  bool ColumnSort() const { return columnSort_; }
  void setColumnSort(bool value);
  int SearchColumn() const { return searchColumn_; }
  void setSearchColumn(int value);
  QString FormatString() const { return formatString_; }
  void setFormatString(const QString& value);

  // Appearance.
  OleColor BackColor() const { return OleColor(model_.backColor); }
  void setBackColor(OleColor value);
  OleColor BackColorBkg() const { return backColorBkg_; }
  void setBackColorBkg(OleColor value);
  OleColor BackColorEdit() const { return backColorEdit_; }
  void setBackColorEdit(OleColor value);
  OleColor BackColorFixed() const { return backColorFixed_; }
  void setBackColorFixed(OleColor value);
  OleColor BackColorSel() const { return backColorSel_; }
  void setBackColorSel(OleColor value);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int value);
  bool CheckBoxes() const { return checkBoxes_; }
  void setCheckBoxes(bool value);
  bool DisplayEllipsis() const { return displayEllipsis_; }
  void setDisplayEllipsis(bool value);
  OleColor FocusRectColor() const { return focusRectColor_; }
  void setFocusRectColor(OleColor value);
  int FocusRectMode() const { return focusRectMode_; }
  void setFocusRectMode(int value);
  int FocusRectStyle() const { return focusRectStyle_; }
  void setFocusRectStyle(int value);
  // The font the header and rows are measured with; it also sets the widget's own font.
  QFont Font() const { return font_; }
  void setFont(const QFont& value);
  OleColor ForeColor() const { return OleColor(model_.foreColor); }
  void setForeColor(OleColor value);
  OleColor ForeColorEdit() const { return foreColorEdit_; }
  void setForeColorEdit(OleColor value);
  OleColor ForeColorFixed() const { return foreColorFixed_; }
  void setForeColorFixed(OleColor value);
  OleColor ForeColorSel() const { return foreColorSel_; }
  void setForeColorSel(OleColor value);
  OleColor ForeColorTotals() const { return foreColorTotals_; }
  void setForeColorTotals(OleColor value);
  OleColor GridColor() const { return gridColor_; }
  void setGridColor(OleColor value);
  bool GridLines() const { return gridLines_; }
  void setGridLines(bool value);
  int GridLineWidth() const { return gridLineWidth_; }
  void setGridLineWidth(int value);
  bool HotHeaderTracking() const { return hotHeaderTracking_; }
  void setHotHeaderTracking(bool value);
  // Null once the assigned list has been destroyed.
  GridImageList* ImageList() const { return imageList_; }
  void setImageList(GridImageList* value);
  OleColor ProgressBarColor() const { return progressBarColor_; }
  void setProgressBarColor(OleColor value);
  int RowHeightMin() const { return model_.rowHeightMin; }
  void setRowHeightMin(int value);
  int ScaleUnits() const { return scaleUnits_; }
  void setScaleUnits(int value);
  int ThemeColor() const { return themeColor_; }
  void setThemeColor(int value);
  int ThemeStyle() const { return themeStyle_; }
  void setThemeStyle(int value);

  // Input and editing settings.
  int AllowUserResizing() const { return allowUserResizing_; }
  void setAllowUserResizing(int value);
  bool Editable() const { return editable_; }
  void setEditable(bool value);
  int EditTrigger() const { return editTrigger_; }
  void setEditTrigger(int value);
  bool FullRowSelect() const { return fullRowSelect_; }
  void setFullRowSelect(bool value);
  bool MultiSelect() const { return model_.multiSelect; }
  void setMultiSelect(bool value);
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }

  // Layout and scrolling.
  int ItemsVisible() const;
  // While false, refresh requests are kept pending and run when it becomes true again.
  bool Redraw() const { return redraw_; }
  void setRedraw(bool value);
  void Refresh();
  bool ScrollTrack() const { return scrollTrack_; }
  void setScrollTrack(bool value);
  // Clamps to the last scroll position and makes the row current, scrolling it into view.
  void setTopRow(int value);
  // The vertical scroll bar's value.
  int TopRow() const;

  // Lifecycle.
  void InitProperties();
  // Assigns the stored values directly, without running the setters or emitting PropertyChanged.
  void ReadProperties(const controls::PropertyBag& store);
  void WriteProperties(controls::PropertyBag& store) const;

  // Drawing, for the container and the tests.
  void DrawGrid(bool force);
  // The pixmap the grid is drawn into; null until the first draw.
  const QPixmap& backBuffer() const { return backBuffer_; }
  // How many paint passes and scroll-bar updates ran, to show what Redraw holds back.
  int passCount() const { return passCount_; }
  int scrollBarUpdateCount() const { return scrollBarUpdateCount_; }
  // Values from the last UpdateMetrics call.
  const GridMetrics& metrics() const { return metrics_; }
  int HeaderHeight() const;
  int RowHeight() const;
  // The left edge and width of a column's cells; left -1 before the first shown column.
  std::pair<int, int> CellSpan(int col) const;
  // Read-only view of the items and columns, for checks outside the control.
  const GridModel& model() const { return model_; }
  // The millisecond tick count that type-ahead measures its pauses with.
  void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }

 signals:
  void Click();
  void DblClick();
  void KeyDown(int& keyCode, int shift);
  void KeyPress(int& keyAscii);
  void KeyUp(int keyCode, int shift);
  void MouseDown(int button, int shift, float x, float y);
  void MouseMove(int button, int shift, float x, float y);
  void MouseUp(int button, int shift, float x, float y);
  void ColumnClick(int col);
  void ColumnSizeChanged(int col, int& moveControl);
  // Emitted from the model's customSort callback. The two values are copies, and only swap is read
  // back.
  void CustomSort(bool ascending, int col, QString value1, QString value2, bool& swap);
  void CheckToggled(int row, int col);
  void ItemCountChanged();
  void MouseEnter();
  void MouseLeave();
  void RowColChanged();
  // Emitted after scroll-bar actions and after every accepted current-cell move made with
  // bring-into-view, even when no bar moved.
  void Scroll();
  void SelectionChanged();
  // Emitted after a sort and its redraw; not emitted when an open edit could not be ended.
  void SortComplete();
  // Emitted on style or palette changes, after the grid has redrawn.
  void ThemeChanged();
  void EnterCell();
  void RequestEdit(int row, int col, bool& cancel);
  void RequestUpdate(int row, int col, QString& newValue, bool& cancel);
  // The name of a stored property whose setter ran.
  void PropertyChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Does nothing; the grid repaints from the scroll values instead of moving pixels.
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Installed on the inline editor, so the editor's events pass through here.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateMetrics();
  void UpdateScrollBars();
  void RequestRefresh();
  void ApplyThemeColors();
  int DrawHeader(QPainter& painter);
  void DrawHeaderCell(QPainter& painter, int col, int state);
  void DrawSortArrow(QPainter& painter, int x, int y, int width, int rows, int sortType);
  void paintPass();
  QColor TranslateColor(OleColor color) const;
  services::ScreenResolution screen() const;
  double toPixels(double value, Axis axis) const;
  // The horizontal scroll value, read as the index of the leftmost column drawn.
  int firstColumn() const;
  void report(const char* name);
  void onScrollAction(Qt::Orientation orientation, int action);
  // Returns false when the model refuses the cell. With bringIntoView, scrolls the column fully
  // into view and the row by at most one step, then emits Scroll.
  bool SetRowCol(int row, int col, bool bringIntoView);
  // A pair of calls, false then true, that turns Redraw off and restores it; repeated calls of the
  // same kind do nothing.
  void SuspendRedraw(bool resume);
  int ColFromX(int x) const;
  int RowFromY(int y) const;
  bool SelectRows(bool select, int start, int end);
  void presentHeader();
  void headerClicked(int col, bool ctrl);
  void autoScrollStep();
  void startAutoScroll(int direction);
  bool handleKey(QKeyEvent* event);
  void handleKeyDown(int& keyCode, int shift);
  void handleKeyPress(int& keyAscii);
  void handleMousePress(Qt::MouseButton button, int shift, QPoint at);
  void handleMouseMove(Qt::MouseButtons buttons, int shift, QPointF at);
  void handleMouseRelease(Qt::MouseButton button, int shift, QPoint at);
  // Editing needs the grid unlocked, Editable on, and at least one item.
  bool EditAllowed() const { return !locked_ && editable_ && model_.LastItem() >= 0; }
  bool EndEdit();
  void cancelEdit();
  bool TriggerEdit();
  void PlaceEditor(int flags);
  void closeEditor();

  // Owns every item and column; the widget keeps only view state and properties.
  GridModel model_;
  GridMetrics metrics_;
  QPixmap backBuffer_;

  OleColor backColorBkg_;
  OleColor backColorEdit_;
  OleColor backColorFixed_;
  OleColor backColorSel_;
  OleColor focusRectColor_;
  OleColor foreColorEdit_;
  OleColor foreColorFixed_;
  OleColor foreColorSel_;
  OleColor foreColorTotals_;
  OleColor gridColor_;
  OleColor progressBarColor_;
  QFont font_;
  // Guarded pointer to the image list, which the grid does not own.
  QPointer<GridImageList> imageList_;
  // The last text given, kept so WriteProperties can save it.
  QString formatString_;
  int allowUserResizing_ = 0;
  int borderStyle_ = 1;
  int editTrigger_ = 2;
  int focusRectMode_ = 1;
  int focusRectStyle_ = 1;
  int gridLineWidth_ = 1;
  int scaleUnits_ = 1;
  int searchColumn_ = 0;
  int themeColor_ = 0;
  int themeStyle_ = 2;
  bool checkBoxes_ = false;
  bool columnHeaders_ = true;
  bool columnSort_ = false;
  bool displayEllipsis_ = true;
  bool editable_ = false;
  // While false, focus changes neither set hasFocus_ nor redraw.
  bool enabled_ = true;
  bool fullRowSelect_ = true;
  bool gridLines_ = true;
  bool hotHeaderTracking_ = true;
  bool locked_ = false;
  bool redraw_ = true;
  bool scrollTrack_ = true;

  // Set by RequestRefresh while Redraw is off; setRedraw(true) then updates metrics and redraws.
  bool repaintPending_ = false;
  // Set with the flag above; setRedraw(true) then updates the scroll bars, and it is cleared on
  // every setRedraw call.
  bool scrollUpdatePending_ = false;
  bool hasFocus_ = false;
  // Index of the hot header column, or -1; Clear resets it.
  int hotHeaderCol_ = -1;
  int mouseCol_ = -1;
  int mouseRow_ = -1;
  int visibleRows_ = 0;
  // Counts paint passes, so tests can see what Redraw held back.
  int passCount_ = 0;
  int scrollBarUpdateCount_ = 0;
  // The pressed cell, -1 when none; Clear resets both values.
  int downCol_ = -1;
  int downRow_ = -1;
  int sizingCol_ = -1;
  int sizingLeft_ = 0;
  // Direction of auto-scroll, 0 when stopped; Clear resets it.
  int autoScrollDir_ = 0;
  bool dragging_ = false;
  bool mouseInside_ = false;
  bool keyConsumed_ = false;
  // Whether SuspendRedraw is active; savedRedraw_ holds the Redraw value to restore.
  bool suspended_ = false;
  bool savedRedraw_ = true;
  // Text typed so far for type-ahead; typeAheadTime_ is the clock_ reading of the last key, used
  // to measure the pause.
  QString typeAheadText_;
  std::uint32_t typeAheadTime_ = 0;
  // Returns milliseconds; the constructor installs a shared default and setClock replaces it.
  std::function<std::uint32_t()> clock_;
  // Fires every 25 ms while auto-scroll runs.
  QTimer autoScrollTimer_;
  // The inline text editor, created as a child of the viewport, which owns and deletes it.
  QLineEdit* txtEdit_ = nullptr;
  // Guarded pointers, so an editor or parent that is destroyed reads as null.
  QPointer<QWidget> boundEditor_;
  QPointer<QWidget> editParent_;
  // True while a cell edit is open; editRow_ and editCol_ give the cell, and -1 means none.
  bool editing_ = false;
  int editRow_ = -1;
  int editCol_ = -1;
};

}  // namespace qm::indexer
