/*
 * Passes the status lines of a ListSink on to a QListWidget. Every call first checks that it runs
 * on the thread that owns the widget. On any other thread, writes do nothing and lineCount reports
 * 0.
 */
#include "app/pages/run_page/status_list_box.h"

#include <QListWidget>
#include <QPalette>
#include <QThread>

#include "app/controls/common/ole_color.h"

namespace qm::pages {

bool StatusListBox::onListThread() const { return QThread::currentThread() == list_.thread(); }

void StatusListBox::clear() {
  if (onListThread()) list_.clear();
}

void StatusListBox::appendLine(const std::string& line) {
  if (!onListThread()) return;
  list_.addItem(QString::fromStdString(line));
  list_.scrollToBottom();
}

void StatusListBox::setBackgroundColour(std::uint32_t colour) {
  if (!onListThread()) return;
  QPalette palette = list_.palette();
  palette.setColor(QPalette::Base, controls::OleColor(colour).toColor(palette).value_or(Qt::white));
  list_.setPalette(palette);
}

// Off the list's thread this is 0, even when the list holds lines.
std::size_t StatusListBox::lineCount() const { return onListThread() ? static_cast<std::size_t>(list_.count()) : 0; }

}  // namespace qm::pages
