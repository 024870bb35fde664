// Event-log entries and the gate in front of them.
#include "app/services/reports/event_logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/services/reports/event_log_gate.h"
#include "app/services/program/program_context.h"
#include "platform/process/performance_counter.h"
#include "platform/settings/registry_store.h"

namespace qm::services {
namespace {

using platform::EventType;
using platform::RecordingLogSink;

// Type numbers 1 to 4 give Success, Information, Warning and Error. For 2 to 4 the id's low part
// is the number minus one and its top two bits rise with the type, e.g. 4 gives 0xC0000003.
TEST(EventLogger, TypeNumbersGiveTypeAndId) {
  struct Case {
    std::int32_t number;
    EventType type;
    std::uint32_t id;
  } cases[] = {
      {1, EventType::Success, 0},
      {2, EventType::Information, 0x40000001},
      {3, EventType::Warning, 0x80000002},
      {4, EventType::Error, 0xC0000003},
  };
  for (const auto& c : cases) {
    RecordingLogSink sink;
    cls_EventLogger logger(sink, "Quillmark");
    logger.WriteLog("convert file: /data/a.vds", c.number);
    ASSERT_EQ(1u, sink.entries.size()) << c.number;
    EXPECT_EQ("Quillmark", sink.entries[0].source);
    EXPECT_EQ(c.type, sink.entries[0].type);
    EXPECT_EQ(c.id, sink.entries[0].eventId);
    EXPECT_EQ(std::vector<std::string>{"convert file: /data/a.vds"}, sink.entries[0].strings);
  }
}

TEST(EventLogger, OtherTypeNumbersWriteNothing) {
  RecordingLogSink sink;
  cls_EventLogger logger(sink, "Quillmark");
  // Numbers outside 1 to 4 are dropped by both methods, even when WriteLogEx is given an explicit
  // id.
  for (const std::int32_t number : {0, 5, -1}) {
    logger.WriteLog("x", number);
    logger.WriteLogEx({"x"}, number, 4);
  }
  EXPECT_TRUE(sink.entries.empty());
}

TEST(EventLogger, WriteLogExPassesEveryStringInOrder) {
  RecordingLogSink sink;
  cls_EventLogger logger(sink, "QmarkSvc");
  const std::vector<std::string> five = {"Quillmark Version: 1.37.275", "desc  extra", "fkt_loadoptionfile()",
                                         "Errorline 20", ""};
  // WriteLogEx takes the id as given instead of deriving it, and passes the strings, even an empty
  // list, unchanged.
  logger.WriteLogEx(five, 4, 4);
  logger.WriteLogEx({}, 2, 7);
  ASSERT_EQ(2u, sink.entries.size());
  EXPECT_EQ(five, sink.entries[0].strings);
  EXPECT_EQ(EventType::Error, sink.entries[0].type);
  EXPECT_EQ(4u, sink.entries[0].eventId);
  EXPECT_TRUE(sink.entries[1].strings.empty());
  EXPECT_EQ(7u, sink.entries[1].eventId);
}

TEST(EventLogger, FailingLogIsSwallowed) {
  struct FailingSink : platform::SystemLogSink {
    // A sink that throws must not let the exception out of the logger.
    void write(const platform::LogEntry&) override { throw std::runtime_error("log full"); }
  } sink;
  cls_EventLogger logger(sink, "Quillmark");
  EXPECT_NO_THROW(logger.WriteLog("x", 2));
  EXPECT_NO_THROW(logger.WriteLogEx({"x"}, 4, 4));
}

class EventLogGateTest : public ::testing::Test {
 protected:
  // Every registry call fails or reads nothing. The recording sink is returned through `sink`
  // because ownership moves into the services.
  static PlatformServices fakes(RecordingLogSink*& sink) {
    struct NoRegistry : platform::RegistryStore {
      bool createKey(const std::string&) override { return false; }
      platform::RegistryLookup readValue(const std::string&, const std::string&) const override { return {}; }
      bool writeValue(const std::string&, const std::string&, const platform::RegistryValue&) override { return false; }
      bool deleteValue(const std::string&, const std::string&) override { return false; }
    };
    PlatformServices services;
    auto log = std::make_unique<RecordingLogSink>();
    sink = log.get();
    services.systemLog = std::move(log);
    services.registry = std::make_unique<NoRegistry>();
    services.regionalProfile = std::make_unique<platform::FixedRegionalProfile>(std::map<std::string, std::string>{});
    services.documentOpener = std::make_unique<platform::RecordingDocumentOpener>();
    services.counter = std::make_unique<platform::FakeCounter>(1000);
    services.serviceControl = std::make_unique<platform::FakeServiceControl>();
    return services;
  }

  // Declared before `context` so it is set to null first; `context`'s initializer then fills it
  // through fakes(). In the reverse order the null default would overwrite the pointer.
  RecordingLogSink* sink = nullptr;
  ProgramContext context{{"/opt/qm", "Quillmark"}, fakes(sink)};
};

TEST_F(EventLogGateTest, StartedByTheUserOnlyTheTwoEntriesOfEveryMode) {
  // Started by the user, sub_eventlog writes nothing for any of the four types.
  for (std::int32_t type = 1; type <= 4; ++type) sub_eventlog(context, "Quillmark start mainprocedure...", type);
  EXPECT_TRUE(sink->entries.empty());

  // These two entries are written even when started by the user, as Information under the program
  // name, with "Service:False".
  writeStartedViaCommands(context);
  writeScanFolder(context);
  ASSERT_EQ(2u, sink->entries.size());
  EXPECT_EQ(std::vector<std::string>{"Quillmark started via commands (Service:False)"}, sink->entries[0].strings);
  EXPECT_EQ(std::vector<std::string>{"Quillmark scan folder"}, sink->entries[1].strings);
  for (const auto& entry : sink->entries) {
    EXPECT_EQ(EventType::Information, entry.type);
    EXPECT_EQ("Quillmark", entry.source);
  }
}

TEST_F(EventLogGateTest, StartedByTheServiceEverything) {
  // Started by the service, every entry passes with its own type, and the start entry says
  // "Service:True".
  context.startup.STARTSFROMSERVICE = true;
  sub_eventlog(context, "Quillmark start mainprocedure...", 2);
  sub_eventlog(context, "convert file: /data/a.vds", 3);
  writeStartedViaCommands(context);
  ASSERT_EQ(3u, sink->entries.size());
  EXPECT_EQ(std::vector<std::string>{"Quillmark start mainprocedure..."}, sink->entries[0].strings);
  EXPECT_EQ(EventType::Warning, sink->entries[1].type);
  EXPECT_EQ(std::vector<std::string>{"Quillmark started via commands (Service:True)"}, sink->entries[2].strings);
}

}  // namespace
}  // namespace qm::services
