// Entries of the system log under the running program's name. Every failure
// of the log is swallowed: a call never fails its caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process/system_log.h"

namespace qm::services {

class cls_EventLogger {
 public:
  cls_EventLogger(platform::SystemLogSink& sink, std::string source) : sink_(sink), source_(std::move(source)) {}

  // lngType: 1 success, 2 information, 3 warning, 4 error; any other number writes nothing.
  void WriteLog(const std::string& strMsg, std::int32_t lngType);
  void WriteLogEx(const std::vector<std::string>& strMessages, std::int32_t lngType, std::uint32_t lngEventID);

 private:
  void write(platform::EventType type, std::uint32_t eventId, const std::vector<std::string>& strings);

  platform::SystemLogSink& sink_;
  std::string source_;
};

}  // namespace qm::services
