// One office process from start to end: started on this run's profile with
// a temporary folder of its own, connected over a private pipe, each call
// bounded by a watchdog, and ended so that no process, folder, socket or
// document lock file stays behind, also when it was killed.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/spreadsheet/libreoffice/call_watchdog.h"
#include "platform/spreadsheet/libreoffice/document_locks.h"
#include "platform/spreadsheet/libreoffice/office_connection.h"
#include "platform/spreadsheet/libreoffice/office_process.h"
#include "platform/spreadsheet/libreoffice/office_timeouts.h"

namespace qm::platform::libreoffice {

class OfficeProfile;

class RunningOffice {
 public:
  // Nothing, with `error` saying why, when no office could be started.
  static std::unique_ptr<RunningOffice> start(const OfficeTimeouts& timeouts, std::string& error);
  // The same with `program` started in the office's place, with the
  // office's arguments (a stand-in for the office's program).
  static std::unique_ptr<RunningOffice> start(const OfficeTimeouts& timeouts, const std::string& program,
                                              std::string& error);
  ~RunningOffice();
  RunningOffice(const RunningOffice&) = delete;
  RunningOffice& operator=(const RunningOffice&) = delete;

  const OfficeConnection& connection() const { return *connection_; }
  // The office processes this start took: a new profile makes the first
  // one end and ask to be started again, and one that ended before it took
  // the connection is started again.
  int launches() const { return launches_; }
  // Bounds one call: past the limit the office is killed and the call
  // fails.
  [[nodiscard]] CallWatchdog::Guard bound() { return watchdog_.bound(timeouts_.call); }
  // A document file the office is about to open for editing or store: a
  // stale lock beside it goes now, and its lock file goes with the office.
  void noteDocument(const std::filesystem::path& document) { locks_.note(document); }
  // The other office whose lock beside the document keeps it from this one.
  std::optional<LockOwner> otherOfficeLocking(const std::filesystem::path& document) const {
    return locks_.otherOffice(document);
  }
  // Why the office has gone (process ended, bridge gone, watchdog fired);
  // empty while it runs.
  std::string goneReason();
  // Asks the office to end, waits a bounded time, then kills its process
  // group and removes its temporary folder and sockets. Once only.
  void end();
  // The same without asking: for an office found gone or hung.
  void abandon();

 private:
  RunningOffice(OfficeProfile& profile, const OfficeTimeouts& timeouts, std::string program);
  bool launch(std::string& error);
  // Notes the sockets the office holds, or one it will make, for the clean-up.
  void noteSockets(pid_t pid);
  void noteSocket(const std::filesystem::path& socket);
  void cleanUp();

  OfficeProfile& profile_;
  const OfficeTimeouts timeouts_;
  const std::string program_;
  std::filesystem::path temporaryFolder_;
  std::set<std::filesystem::path> sockets_;
  DocumentLocks locks_;
  std::mutex processMutex_;  // the watchdog kills from its own thread
  std::unique_ptr<OfficeProcess> process_;
  std::unique_ptr<OfficeConnection> connection_;
  CallWatchdog watchdog_;
  int launches_ = 0;
  bool ended_ = false;
};

}  // namespace qm::platform::libreoffice
