/*
 * Turns Lumo sample times, given as seconds and eighths of a second, into time texts.
 */
#include "app/bindings/lumo_time_texts.h"

namespace qm::bindings {
namespace {

constexpr std::int32_t kEighthsPerSecond = 8;
constexpr std::int32_t kMillisecondsPerEighth = 125;

}  // namespace

TimeTexts LumoTimeText(const LumoFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                       std::int32_t eighths) {
  return LumoScanTimeTexts(functions, format).texts(seconds, eighths);
}

const TimeTexts& LumoScanTimeTexts::texts(std::int32_t seconds, std::int32_t eighths) {
  // Returns empty texts unless seconds is positive and eighths lies in 0 to 7. For example,
  // eighths 3 becomes 375 milliseconds.
  if (seconds <= 0 || eighths < 0 || eighths >= kEighthsPerSecond) return empty_;
  return scan_.texts(seconds, eighths * kMillisecondsPerEighth);
}

}  // namespace qm::bindings
