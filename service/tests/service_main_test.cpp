// The service's start without "--service": what it tells and what it writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/services/program/tests/test_context.h"
#include "platform/service_control/service_instance.h"
#include "service/mod_main_service.h"

namespace qm::service {
namespace {

// Each of the three argument lists makes Main return 1 and adds one log entry, which is why the
// log must hold exactly three entries afterwards.
TEST(ServiceMain, NotStartedAsAServiceItSaysSoRegistersItsEventSourceAndEnds) {
  services::TestContext context("QmarkSvc");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--service", "more"}, {"/service"}}) {
    EXPECT_EQ(1, Main(*context, arguments));
  }
  // The three entries are one per call; only the first is inspected, and it is an Information
  // entry under the source name with a single text string.
  ASSERT_EQ(3u, context.log().entries.size());
  const auto& entry = context.log().entries.front();
  EXPECT_EQ("QmarkSvc", entry.source);
  EXPECT_EQ(platform::EventType::Information, entry.type);
  EXPECT_EQ(std::vector<std::string>{"This program must be started as a service."}, entry.strings);
  const std::string key = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\QmarkSvc";
  // The event source is registered under the Application event log key, with TypesSupported 7 and
  // the message file taken from the program folder.
  EXPECT_EQ(std::optional<std::uint32_t>(7), context->registry.fkt_reggetdword(key, "TypesSupported"));
  EXPECT_EQ(std::optional<std::string>(context.folder() + "/msg_dll.dll"),
            context->registry.fkt_reggetstring(key, "EventMessageFile"));
  // Such a start writes neither the service state file nor the option file into the folder.
  EXPECT_FALSE(std::filesystem::exists(platform::ServiceInstance::stateFile(context.folder())));
  EXPECT_FALSE(std::filesystem::exists(context.folder() + "/Quillmark.ini"));
}

}  // namespace
}  // namespace qm::service
