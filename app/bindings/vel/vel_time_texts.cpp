/*
 * Converts a single Vel time to date and clock texts through a scan built for that one time.
 */
#include "app/bindings/vel/vel_time_texts.h"

namespace qm::bindings {

TimeTexts VelTimeText(const VelFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                      std::int32_t eighths) {
  return VelScanTimeTexts(functions, format).texts(seconds, eighths);
}

}  // namespace qm::bindings
