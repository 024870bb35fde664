/*
 * Adapts the office to the spreadsheet-program interface. start launches a running office and
 * wraps it in a session, or reports why it could not. Stale-lock removal and the storable
 * extensions are handed to the lock and store-filter helpers. The program's own files beside
 * documents are recognised by matching names against the two patterns ownFileNames gives.
 */
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

#include <fnmatch.h>

#include <algorithm>

#include "platform/spreadsheet/libreoffice/document_locks.h"
#include "platform/spreadsheet/libreoffice/libreoffice_session.h"
#include "platform/spreadsheet/libreoffice/office_profile.h"
#include "platform/spreadsheet/libreoffice/store_filters.h"

namespace qm::platform::libreoffice {

SessionStart LibreOfficeOffice::start() {
  SessionStart started;
  // Only a started office yields a session; otherwise started carries whatever error the start
  // left in it.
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

// A name is the office's when any pattern matches it; with flags 0, '*' also matches '/' and a
// leading dot.
bool LibreOfficeOffice::ownsFileName(const std::string& name) const {
  const auto patterns = ownFileNames();
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0; });
}

std::vector<std::string> LibreOfficeOffice::ownFileNames() const {
  // Its lock beside an open document, and "lu<random>.tmp" while it stores one.
  return {lockFileNames(), "lu*.tmp"};
}

}  // namespace qm::platform::libreoffice
