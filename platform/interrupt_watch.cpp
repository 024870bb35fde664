#include "platform/interrupt_watch.h"

#include <signal.h>

#include <atomic>
#include <cstddef>

namespace qm::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> watching{false};
std::atomic<int> notedSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
// Set before the handler is installed, read only by it.
bool ignoredBefore[kSignalCount] = {};

void onSignal(int signal) {
  if (watching.load()) {
    int none = 0;
    notedSignal.compare_exchange_strong(none, signal);
    return;
  }
  // Outside a watch the signal does what it did before: ignored as the
  // program was started (nohup), or the default, which ends the program.
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal && ignoredBefore[i]) return;
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void installOnce() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      struct sigaction before {};
      sigaction(kSignals[i], nullptr, &before);
      ignoredBefore[i] = before.sa_handler == SIG_IGN;
      sigaction(kSignals[i], &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  installOnce();
  notedSignal.store(0);
  watching.store(true);
}

InterruptWatch::~InterruptWatch() { watching.store(false); }

int InterruptWatch::noted() { return notedSignal.load(); }

}  // namespace qm::platform
