/*
 * Sorts a model's display order in place by one column, then sorts each run of rows that share the
 * main column's text by a second column. Number, date and check-box columns compare numeric keys
 * worked out beforehand and indexed by storage slot, so the keys stay valid while rowOrder entries
 * move. Custom columns ask the customSort hook, and all other types compare text. Sort settles
 * which columns and directions apply, then keeps the current row on the item it named.
 */
#include "indexer/grid/grid_sort.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <optional>
#include <utility>
#include <vector>

#include "app/controls/common/round_half_even.h"
#include "app/services/options/option_values.h"
#include "indexer/grid/grid_error.h"

namespace qm::indexer {
namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// A checked box sorts as true (-1), so checked rows come first ascending.
constexpr double kCheckedKey = -1;

// Parses with the system locale's short date format followed by its long, then its short, time
// format, and falls back to the date alone at midnight. The key counts milliseconds from Julian
// day 0, so 10:00:00 and 10:00:01 on the same day differ by 1000.
std::optional<double> dateKey(const QString& text) {
  const QLocale locale = QLocale::system();
  const QString trimmed = text.trimmed();
  const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
  QDateTime when;
  for (const QLocale::FormatType timeType : {QLocale::LongFormat, QLocale::ShortFormat}) {
    when = locale.toDateTime(trimmed, dateFormat + u' ' + locale.timeFormat(timeType));
    if (when.isValid()) break;
  }
  if (!when.isValid()) when = QDateTime(locale.toDate(trimmed, dateFormat), QTime(0, 0));
  if (!when.isValid()) return std::nullopt;
  return static_cast<double>(when.date().toJulianDay()) * kMillisecondsPerDay + when.time().msecsSinceStartOfDay();
}

// The numeric keys of rows lo to hi for the column, by storage slot; empty
// for the columns compared by text or by their container.
std::vector<double> numericKeys(const GridModel& model, int lo, int hi, int column) {
  const int type = model.column(column).DataType;
  if (type != ColTypeNumber && type != ColTypeDate && type != ColTypeCheckBox) return {};
  // Sized to the whole item table because keys are looked up by slot; slots outside lo to hi keep
  // 0.
  std::vector<double> keys(model.Items().size());
  for (int row = lo; row <= hi; ++row) {
    const GridCell& cell = model.cellAt(row, column);
    double key = 0;
    if (type == ColTypeNumber) {
      key = services::leadingNumber(cell.Text.toStdString());
    } else if (type == ColTypeDate) {
      const auto date = dateKey(cell.Text);
      // A single unreadable date aborts the sort with a type mismatch error.
      if (!date) throw GridError(GridError::kTypeMismatch);
      key = *date;
    } else if (HasFlag(cell.State, FlagChecked)) {
      key = kCheckedKey;
    }
    keys[static_cast<std::size_t>(model.RowOrder()[static_cast<std::size_t>(row)])] = key;
  }
  return keys;
}

class RangeSorter {
 public:
  // The keys are built here, so a failing date throws before the order is touched.
  RangeSorter(GridModel& model, int lo, int hi, int column, int ascending)
      : model_(model),
        order_(model.rowOrder()),
        column_(column),
        type_(model.column(column).DataType),
        ascending_(GridModel::to16(ascending) != 0),
        keys_(numericKeys(model, lo, hi, column)) {}

  // Pivot at the low end and a strict test, so rows with the pivot's key
  // stay on its right; the smaller side is sorted first and the larger one
  // looped on, which keeps the nesting shallow on long runs of equal keys.
  void sort(int lo, int hi) {
    while (lo < hi) {
      // Middle row, with halves rounded to even: rows 0 to 3 give 2, and rows 0 to 1 give 0. It is
      // moved to lo and serves as the pivot.
      const int mid = controls::roundHalfEven((static_cast<double>(lo) + hi) / 2);
      std::swap(order_[static_cast<std::size_t>(lo)], order_[static_cast<std::size_t>(mid)]);
      int last = lo;
      for (int i = lo + 1; i <= hi; ++i) {
        // Rows that belong before the pivot are gathered just after lo; `last` ends on the final
        // one, and the pivot is then swapped into that place.
        if (before(order_[static_cast<std::size_t>(i)], order_[static_cast<std::size_t>(lo)])) {
          ++last;
          std::swap(order_[static_cast<std::size_t>(last)], order_[static_cast<std::size_t>(i)]);
        }
      }
      std::swap(order_[static_cast<std::size_t>(lo)], order_[static_cast<std::size_t>(last)]);
      if (last - lo < hi - last) {
        sort(lo, last - 1);
        lo = last + 1;
      } else {
        sort(last + 1, hi);
        hi = last - 1;
      }
    }
  }

 private:
  const QString& text(int slot) const { return model_.Items()[static_cast<std::size_t>(slot)].Cells[column_].Text; }

  bool before(int slot, int pivot) const {
    // The hook decides through `swap`; with no hook, no row counts as before the pivot.
    if (type_ == ColTypeCustom) {
      bool swap = false;
      if (model_.events.customSort) model_.events.customSort(!ascending_, column_, text(slot), text(pivot), swap);
      return swap;
    }
    if (!keys_.empty()) {
      const double key = keys_[static_cast<std::size_t>(slot)];
      const double pivotKey = keys_[static_cast<std::size_t>(pivot)];
      return ascending_ ? key < pivotKey : key > pivotKey;
    }
    // Text compares by UTF-16 code units, not by locale.
    return ascending_ ? text(slot) < text(pivot) : text(slot) > text(pivot);
  }

  GridModel& model_;
  std::vector<std::int32_t>& order_;
  int column_;
  int type_;
  bool ascending_;
  std::vector<double> keys_;
};

// -1 flips the column's stored direction, so 0 becomes 1 and any other value becomes 0; every
// other value is used as given.
int newDirection(int given, int current) {
  if (given != -1) return given;
  return current == 0 ? 1 : 0;
}

}  // namespace

void SortRange(GridModel& model, int lo, int hi, int column, int ascending) {
  RangeSorter(model, lo, hi, column, ascending).sort(lo, hi);
}

void SubSortRuns(GridModel& model) {
  if (model.SubSortColumn == -1) return;
  const int sortColumn = model.SortColumn;
  int first = 0;
  // Runs to one past the last row so that the final run is closed too. Example: main texts A, A,
  // B, C, C sort rows 0 to 1 and 3 to 4 by the sub column and leave row 2 alone. Runs are found by
  // text equality even in number or date columns.
  for (int row = 1; row <= model.LastItem() + 1; ++row) {
    const bool runEnds =
        row > model.LastItem() || model.CellText(row, sortColumn) != model.CellText(row - 1, sortColumn);
    if (!runEnds) continue;
    if (row - 1 > first) {
      // Each run uses the sub column's stored direction, which Sort has already set.
      SortRange(model, first, row - 1, model.SubSortColumn, model.column(model.SubSortColumn).SortType);
    }
    first = row;
  }
}

void Sort(GridModel& model, int sort, int sortType, int subSort, int subSortType) {
  // -1 keeps the column chosen before.
  if (sort != -1) model.SortColumn = sort;
  if (subSort != -1) model.SubSortColumn = subSort;
  // A lone sub column becomes the main one, and a sub column equal to the main one is dropped.
  if (model.SortColumn == -1 && model.SubSortColumn != -1) {
    model.SortColumn = std::exchange(model.SubSortColumn, -1);
  } else if (model.SortColumn == model.SubSortColumn) {
    model.SubSortColumn = -1;
  }

  // Everything that can fail is checked before a direction or a row changes.
  const int mainType = newDirection(sortType, model.column(model.SortColumn).SortType);
  // The results of these calls are discarded; they run only for the errors they may throw.
  GridModel::to16(mainType);
  numericKeys(model, 0, model.LastItem(), model.SortColumn);
  int subType = 0;
  if (model.SubSortColumn != -1) {
    subType = newDirection(subSortType, model.column(model.SubSortColumn).SortType);
    GridModel::to16(subType);
    numericKeys(model, 0, model.LastItem(), model.SubSortColumn);
  }

  model.column(model.SortColumn).SortType = mainType;
  if (model.SubSortColumn != -1) model.column(model.SubSortColumn).SortType = subType;
  // The current row's slot is remembered so that the row can follow its item; placeRow moves it
  // without raising rowColChanged.
  const int row = model.Row();
  const int slot = row >= 0 ? model.RowOrder()[static_cast<std::size_t>(row)] : -1;
  SortRange(model, 0, model.LastItem(), model.SortColumn, mainType);
  SubSortRuns(model);
  if (slot >= 0) {
    for (int r = 0; r <= model.LastItem(); ++r) {
      if (model.RowOrder()[static_cast<std::size_t>(r)] == slot) {
        model.placeRow(r);
        break;
      }
    }
  }
}

}  // namespace qm::indexer
