// The system log that the programs write their event entries to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::platform {

// The kinds of entry, numbered as in the event logs that the entries come from.
enum class EventType : std::uint16_t { Success = 0, Error = 1, Warning = 2, Information = 4 };

struct LogEntry {
  std::string source;  // the writing program's name
  EventType type = EventType::Information;
  std::uint32_t eventId = 0;
  std::vector<std::string> strings;
};

class SystemLogSink {
 public:
  virtual ~SystemLogSink() = default;
  // Writes one entry; may throw when the log cannot be written.
  virtual void write(const LogEntry& entry) = 0;
};

// Keeps the entries for tests.
class RecordingLogSink : public SystemLogSink {
 public:
  void write(const LogEntry& entry) override { entries.push_back(entry); }
  std::vector<LogEntry> entries;
};

}  // namespace qm::platform
