// The run page's status list as the status lines write it. Only the
// window's thread touches the list: a line from any other thread is dropped.
#pragma once

#include "app/services/reports/list_sink.h"

class QListWidget;

namespace qm::pages {

class StatusListBox : public services::ListSink {
 public:
  explicit StatusListBox(QListWidget& list) : list_(list) {}
  void clear() override;
  void appendLine(const std::string& line) override;
  void setBackgroundColour(std::uint32_t colour) override;
  std::size_t lineCount() const override;

 private:
  bool onListThread() const;

  QListWidget& list_;
};

}  // namespace qm::pages
