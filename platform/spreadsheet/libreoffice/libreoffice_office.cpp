#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

#include "platform/spreadsheet/libreoffice/document_locks.h"
#include "platform/spreadsheet/libreoffice/libreoffice_session.h"
#include "platform/spreadsheet/libreoffice/office_profile.h"
#include "platform/spreadsheet/libreoffice/store_filters.h"

namespace qm::platform::libreoffice {

SessionStart LibreOfficeOffice::start() {
  SessionStart started;
  auto office = RunningOffice::start(timeouts_, started.error);
  if (office) started.session = std::make_unique<LibreOfficeSession>(std::move(office));
  return started;
}

std::vector<std::string> LibreOfficeOffice::storableExtensions() const {
  return libreoffice::storableExtensions();
}

void LibreOfficeOffice::removeStaleLock(const std::string& document) {
  libreoffice::removeStaleLock(document, OfficeProfile::profilesFolder());
}

bool LibreOfficeOffice::ownsFileName(const std::string& name) const {
  // Its lock beside an open document, and "lu<random>.tmp" while it stores one.
  return isLockFileName(name) || (name.starts_with("lu") && name.ends_with(".tmp"));
}

}  // namespace qm::platform::libreoffice
