/*
 * Provides two waits on the monotonic clock and an even test. sub_waitmsec blocks the thread
 * outright, while sub_waitsec runs nested event loops until a deadline so that the program's
 * events still run.
 */
#include "app/controls/common/waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/services/helpers/decimal_round.h"

namespace qm::controls {

void sub_waitmsec(std::int32_t milliseconds) {
  if (milliseconds <= 0) return;
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

void sub_waitsec(float seconds) {
  // Written as !(seconds > 0), so NaN returns at once as well as zero and negatives.
  if (!(seconds > 0)) return;
  const auto wait = std::chrono::duration<double>(seconds);
  if (QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(wait);
    return;
  }
  // Rounded up to whole milliseconds: 0.0012 s waits 2 ms, never less.
  const QDeadlineTimer deadline(std::chrono::ceil<std::chrono::milliseconds>(wait), Qt::PreciseTimer);
  // A timer may fire a little early; the loop runs again until the deadline.
  while (!deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(deadline.remainingTime()), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

bool fkt_iseven(double n) {
  const double half = n / 2;
  // Example: n = 6 gives 3, which rounds to itself; n = 5 gives 2.5, which rounds to a whole
  // number and so differs.
  return services::fkt_round(half, 0) == half;
}

}  // namespace qm::controls
