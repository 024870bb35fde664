/*
 * Turns Vel seconds and eighths into date and clock texts. The eighths are checked, then scaled to
 * milliseconds before scan_ makes the texts.
 */
#include "app/bindings/vel_time_texts.h"

namespace qm::bindings {
namespace {

constexpr std::int32_t kEighthsPerSecond = 8;
constexpr std::int32_t kMillisecondsPerEighth = 125;

}  // namespace

TimeTexts VelTimeText(const VelFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                      std::int32_t eighths) {
  return VelScanTimeTexts(functions, format).texts(seconds, eighths);
}

const TimeTexts& VelScanTimeTexts::texts(std::int32_t seconds, std::int32_t eighths) {
  // Eighths 0 to 7 become 0 to 875 ms, so 3 gives 375. Any other value returns the member empty_
  // texts.
  if (eighths < 0 || eighths >= kEighthsPerSecond) return empty_;
  return scan_.texts(seconds, eighths * kMillisecondsPerEighth);
}

}  // namespace qm::bindings
