/*
 * Sends the main program's messages to the system log. sub_eventlog passes a message on only when
 * the service started the program, while the two fixed information entries are always written.
 */
#include "app/services/reports/event_log_gate.h"

namespace qm::services {
namespace {

// Type 2 is the information entry in cls_EventLogger's mapping.
constexpr std::int32_t kInformation = 2;

}  // namespace

void sub_eventlog(ProgramContext& context, const std::string& text, std::int32_t type) {
  if (context.startup.STARTSFROMSERVICE) context.eventLogger.WriteLog(text, type);
}

void writeStartedViaCommands(ProgramContext& context) {
  const char* service = context.startup.STARTSFROMSERVICE ? "True" : "False";
  context.eventLogger.WriteLog(std::string("Quillmark started via commands (Service:") + service + ")", kInformation);
}

void writeScanFolder(ProgramContext& context) {
  context.eventLogger.WriteLog("Quillmark scan folder", kInformation);
}

}  // namespace qm::services
