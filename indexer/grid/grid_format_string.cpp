/*
 * Parses the column-definition text. It splits at "|", re-creates the column table when there are
 * more fields than columns, and gives each named column its heading, an alignment from a lead
 * character, a fixed width and visibility. Example: "<Name|>Size" gives column 0 "Name"
 * left-aligned and column 1 "Size" right-aligned.
 */
#include "indexer/grid/grid_format_string.h"

#include <QStringList>

namespace qm::indexer {
namespace {

constexpr float kFormatColumnWidth = 1000;
constexpr int kLeftAlignment = 4;
constexpr int kCentreAlignment = 5;
constexpr int kRightAlignment = 6;

}  // namespace

void applyFormatString(GridModel& model, const QString& text) {
  if (text.isEmpty()) {
    model.resetColumns(0);
    model.Clear();
    return;
  }
  const QStringList fields = text.split(u'|');
  const int last = static_cast<int>(fields.size()) - 1;
  if (last > model.Cols()) model.resetColumns(last);
  for (int i = 0; i <= last; ++i) {
    GridColumn& column = model.column(i);
    const QString& field = fields[i];
    const QChar lead = field.isEmpty() ? QChar() : field[0];
    if (lead == u'<' || lead == u'^' || lead == u'>') {
      column.Heading = field.mid(1);
      column.Alignment = lead == u'<' ? kLeftAlignment : lead == u'^' ? kCentreAlignment : kRightAlignment;
    } else {
      column.Heading = field;
    }
    column.Width = kFormatColumnWidth;
    // WidthPx is set together with Width, so the two always agree.
    column.WidthPx = model.pixelWidth(kFormatColumnWidth);
    column.Visible = true;
  }
}

}  // namespace qm::indexer
