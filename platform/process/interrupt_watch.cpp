#include "platform/process/interrupt_watch.h"

#include <signal.h>

#include <atomic>
#include <cstddef>

namespace qm::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The number of watches alive: a watch may hold others (automatic operation
// around each conversion).
std::atomic<int> watches{0};
std::atomic<int> notedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
// Set before the handler is installed, read only by it.
bool ignoredBefore[kSignalCount] = {};

void onSignal(int signal) {
  if (watches.load() > 0) {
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
  // A watch inside another keeps what the outer one noted.
  if (watches.load() == 0) notedSignal.store(0);
  watches.fetch_add(1);
}

InterruptWatch::~InterruptWatch() { watches.fetch_sub(1); }

int InterruptWatch::noted() { return notedSignal.load(); }

}  // namespace qm::platform
