/*
 * Turns eighths into milliseconds for CalendarScanTimeTexts after rejecting eighths outside 0 to 7
 * and, when asked, times at or below zero.
 */
#include "app/bindings/core/time_texts/eighths_time_texts.h"

namespace qm::bindings {
namespace {

constexpr std::int32_t kEighthsPerSecond = 8;
constexpr std::int32_t kMillisecondsPerEighth = 125;

}  // namespace

const TimeTexts& EighthsScanTimeTexts::texts(std::int32_t seconds, std::int32_t eighths) {
  if ((noTimeAtOrBelowZero_ && seconds <= 0) || eighths < 0 || eighths >= kEighthsPerSecond) return empty_;
  return scan_.texts(seconds, eighths * kMillisecondsPerEighth);
}

}  // namespace qm::bindings
