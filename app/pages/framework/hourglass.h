// The hourglass pointer from here to the end of the scope, whichever way
// the scope is left.
#pragma once

#include <QApplication>

namespace qm::pages {

class Hourglass {
 public:
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace qm::pages
