/*
 * Turns a log entry into a syslog priority and a message, and writes it with the entry's source as
 * the ident; control characters in the source and in the strings become blanks first.
 */
#include "platform/process/syslog_sink.h"

#include <syslog.h>

#include <algorithm>
#include <cstdio>

#include "platform/text/control_characters.h"

namespace qm::platform {
namespace {

constexpr char kStringSeparator[] = " | ";

std::string withoutControls(const std::string& text) {
  std::string out = text;
  std::replace_if(out.begin(), out.end(), isControlCharacter, ' ');
  return out;
}

}  // namespace

int syslogPriority(EventType type) {
  switch (type) {
    case EventType::Error:
      return LOG_ERR;
    case EventType::Warning:
      return LOG_WARNING;
    case EventType::Success:
      return LOG_NOTICE;
    case EventType::Information:
      break;
  }
  // Information, and any value outside the named cases, maps to LOG_INFO.
  return LOG_INFO;
}

std::string syslogMessage(const LogEntry& entry) {
  char id[16];
  // An event id of 255 gives "[000000FF]"; at most ten characters plus the terminator fit the
  // 16-byte buffer.
  std::snprintf(id, sizeof id, "[%08X]", static_cast<unsigned>(entry.eventId));
  std::string message = id;
  for (std::size_t i = 0; i < entry.strings.size(); ++i) {
    message += i == 0 ? " " : kStringSeparator;
    message += withoutControls(entry.strings[i]);
  }
  return message;
}

void SyslogSink::write(const LogEntry& entry) {
  // openlog keeps the ident pointer, so the log is closed again before the
  // entry's text goes away.
  const std::string ident = withoutControls(entry.source);
  ::openlog(ident.c_str(), LOG_PID, LOG_USER);
  ::syslog(syslogPriority(entry.type), "%s", syslogMessage(entry).c_str());
  ::closelog();
}

}  // namespace qm::platform
