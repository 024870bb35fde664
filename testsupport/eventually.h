// Waiting in a test for what another process or thread does: the condition
// is looked at again every few milliseconds until it holds, for as long as a
// loaded machine may need (a CI run starts every test at once). A test that
// passes never waits the limit out, so the limit costs nothing.
#pragma once

#include <chrono>
#include <functional>

namespace qm::testsupport {

// How long a test waits for another process or thread to get somewhere.
inline constexpr std::chrono::milliseconds kPatience{30'000};
// The same for Qt's waits (QSignalSpy::wait, QTest::qWaitFor), in int milliseconds.
inline constexpr int kPatienceMs = static_cast<int>(kPatience.count());

// True as soon as the condition holds; false when it still did not after `limit`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

}  // namespace qm::testsupport
