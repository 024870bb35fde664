#include "app/services/reports/event_logger.h"

#include <optional>

namespace qm::services {
namespace {

struct TypeMapping {
  platform::EventType type;
  std::uint32_t writeLogId;  // the event id that WriteLog gives the type
};

std::optional<TypeMapping> mapping(std::int32_t lngType) {
  switch (lngType) {
    case 1: return TypeMapping{platform::EventType::Success, 0};
    case 2: return TypeMapping{platform::EventType::Information, 0x40000001};
    case 3: return TypeMapping{platform::EventType::Warning, 0x80000002};
    case 4: return TypeMapping{platform::EventType::Error, 0xC0000003};
    default: return std::nullopt;
  }
}

}  // namespace

void cls_EventLogger::WriteLog(const std::string& strMsg, std::int32_t lngType) {
  if (const auto found = mapping(lngType)) write(found->type, found->writeLogId, {strMsg});
}

void cls_EventLogger::WriteLogEx(const std::vector<std::string>& strMessages, std::int32_t lngType,
                                 std::uint32_t lngEventID) {
  if (const auto found = mapping(lngType)) write(found->type, lngEventID, strMessages);
}

void cls_EventLogger::write(platform::EventType type, std::uint32_t eventId, const std::vector<std::string>& strings) {
  try {
    sink_.write(platform::LogEntry{source_, type, eventId, strings});
  } catch (...) {
    // A log that cannot take the entry must not fail the program that reports.
  }
}

}  // namespace qm::services
