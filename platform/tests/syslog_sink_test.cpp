// The message text and priority of system log entries.
#include "platform/process/syslog_sink.h"

#include <gtest/gtest.h>
#include <syslog.h>

namespace qm::platform {
namespace {

TEST(SyslogSink, StringsArePassedAsDataOnOneLine) {
  // The second string carries a CR LF and a made-up log prefix; the third holds printf
  // conversions.
  const LogEntry entry{"Quillmark", EventType::Error, 4,
                       {"src Version: 1.2.3", "bad file\r\nQuillmark[1]: forged", "%s%n", "", ""}};
  // The id is written as eight zero-padded hex digits in brackets and the strings are joined by "
  // | ". CR and LF each become a space, so "\r\n" turns into two spaces, and "%s%n" stays as plain
  // text. Empty strings still keep their separators.
  EXPECT_EQ("[00000004] src Version: 1.2.3 | bad file  Quillmark[1]: forged | %s%n |  | ", syslogMessage(entry));
  // With no strings, only the bracketed id is left, with no separator after it.
  EXPECT_EQ("[40000001]", syslogMessage({"Quillmark", EventType::Information, 0x40000001, {}}));
}

TEST(SyslogSink, PriorityFollowsTheType) {
  EXPECT_EQ(LOG_ERR, syslogPriority(EventType::Error));
  EXPECT_EQ(LOG_WARNING, syslogPriority(EventType::Warning));
  EXPECT_EQ(LOG_INFO, syslogPriority(EventType::Information));
  EXPECT_EQ(LOG_NOTICE, syslogPriority(EventType::Success));
}

TEST(SyslogSink, WritingWithoutALogDaemonDoesNotFail) {
  SyslogSink sink;
  // The test passes as long as write does not throw, whether or not a log daemon is reachable.
  EXPECT_NO_THROW(sink.write({"quillmark-test", EventType::Information, 0, {"test entry"}}));
}

}  // namespace
}  // namespace qm::platform
