// The system log through syslog(3), the entry's source as the ident.
#pragma once

#include "platform/process/system_log.h"

namespace qm::platform {

class SyslogSink : public SystemLogSink {
 public:
  void write(const LogEntry& entry) override;
};

// The message text of an entry: the event id, then the strings joined by
// " | ". Line ends and other control characters become blanks, so that a
// text taken from a recorder file cannot start a forged entry of its own.
std::string syslogMessage(const LogEntry& entry);

int syslogPriority(EventType type);

}  // namespace qm::platform
