// LibreOffice Calc as the spreadsheet program: each session starts its own
// headless office on this run's private profile and ends it at quit.
#pragma once

#include "platform/spreadsheet/libreoffice/office_timeouts.h"
#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::platform::libreoffice {

class LibreOfficeOffice : public SpreadsheetOffice {
 public:
  explicit LibreOfficeOffice(OfficeTimeouts timeouts = {}) : timeouts_(timeouts) {}
  SessionStart start() override;
  std::vector<std::string> storableExtensions() const override;
  void removeStaleLock(const std::string& document) override;
  bool ownsFileName(const std::string& name) const override;
  std::vector<std::string> ownFileNames() const override;

 private:
  OfficeTimeouts timeouts_;
};

}  // namespace qm::platform::libreoffice
