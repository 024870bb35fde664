// The conversion entry behind its lock: a second call while one runs, from
// the same thread or another, is refused and reported; the lock is free
// again after every way out of a conversion.
#include "app/startup/conversion_lock.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/services/program/tests/test_context.h"

namespace qm::startup {
namespace {

using engine::ConvertOutcome;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search restarts one past each hit, so overlapping occurrences count: "aa" in "aaa" gives
  // 2.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The second call is made from inside the first, while its lock is held; both variants expect
// Failed, no conversion of b.qnd and one refusal naming it.
TEST(OneConversionAtATime, ACallWhileOneRunsIsRefusedWithoutTouchingItsFile) {
  const struct {
    const char* label;
    bool fromAnotherThread;
  } cases[] = {{"the same thread, through the event pumping", false}, {"another thread", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    services::TestContext context;
    std::vector<std::string> converted;
    std::optional<ConvertOutcome> second;
    // Declared before it is assigned so that the lambda can capture it by reference and call it.
    engine::ConvertMain entry;
    entry = oneConversionAtATime(*context, [&](const std::string& source, const std::string&, const std::string&, bool) {
      converted.push_back(source);
      if (source == "/in/a.qnd") {
        const auto secondCall = [&] { second = entry("/in/b.qnd", "", "", false); };
        if (c.fromAnotherThread) {
          // join keeps the first conversion running until the other thread's call has returned, so
          // the refusal happens while the lock is held.
          std::thread(secondCall).join();
        } else {
          secondCall();
        }
      }
      return ConvertOutcome::Converted;
    });

    EXPECT_EQ(ConvertOutcome::Converted, entry("/in/a.qnd", "", "", true)) << "the running one ends as it would";
    EXPECT_EQ(ConvertOutcome::Failed, second);
    EXPECT_EQ(std::vector<std::string>{"/in/a.qnd"}, converted);
    const std::string log = context.errorLog();
    EXPECT_EQ(1u, occurrences(log, "another conversion is running")) << log;
    EXPECT_NE(std::string::npos, log.find("/in/b.qnd")) << log;

    // Once the first call has returned, the same arguments convert.
    EXPECT_EQ(ConvertOutcome::Converted, entry("/in/b.qnd", "", "", false)) << "free again once the first is done";
    EXPECT_EQ((std::vector<std::string>{"/in/a.qnd", "/in/b.qnd"}), converted);
  }
}

TEST(OneConversionAtATime, AConversionThatThrowsFreesTheLock) {
  services::TestContext context;
  int calls = 0;
  const engine::ConvertMain entry =
      oneConversionAtATime(*context, [&](const std::string&, const std::string&, const std::string&, bool) {
        // Only the first call throws; the second, returning SkippedAsListed, proves the throw
        // released the lock, and the empty error log shows nothing was refused.
        if (++calls == 1) throw std::runtime_error("reader gone");
        return ConvertOutcome::SkippedAsListed;
      });
  EXPECT_THROW(entry("/in/a.qnd", "", "", false), std::runtime_error);
  EXPECT_EQ(ConvertOutcome::SkippedAsListed, entry("/in/a.qnd", "", "", false));
  EXPECT_EQ(2, calls);
  EXPECT_EQ("", context.errorLog()) << "nothing was refused";
}

}  // namespace
}  // namespace qm::startup
