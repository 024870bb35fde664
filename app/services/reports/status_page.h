// The run page as the status line sees it; the page implements it.
#pragma once

#include "app/services/reports/list_sink.h"

namespace qm::services {

class StatusPage {
 public:
  virtual ~StatusPage() = default;
  // Gives the keyboard focus to the page's window.
  virtual void focusWindow() = 0;
  virtual ListSink& lst_status() = 0;
  // Lets the window system handle the events that are waiting, once, so the
  // window stays responsive during a long conversion.
  virtual void processPendingEvents() = 0;
};

}  // namespace qm::services
