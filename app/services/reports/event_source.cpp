/*
 * Registers the program as a source of event-log entries. It builds the key by appending the
 * program's executable name to the Application sources path, creates that key, then sets the entry
 * types and a message-file path inside the program folder.
 */
#include "app/services/reports/event_source.h"

#include <cstdint>
#include <string>

#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"

namespace qm::services {
namespace {

constexpr char kEventSourceKey[] = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\";
constexpr std::uint32_t kTypesSupported = 7;  // error, warning and information entries
constexpr char kEventMessageFile[] = "msg_dll.dll";

}  // namespace

void registerEventSource(ProgramContext& context) {
  // The base path ends in a backslash, so appending the name directly gives the program's own
  // subkey.
  const std::string key = kEventSourceKey + fkt_exename(context.program, false);
  context.registry.fkt_regcreatekey(key);
  context.registry.fkt_regsetdword(key, "TypesSupported", kTypesSupported);
  context.registry.fkt_regsetstring(key, "EventMessageFile", context.program.folder + "/" + kEventMessageFile);
}

}  // namespace qm::services
