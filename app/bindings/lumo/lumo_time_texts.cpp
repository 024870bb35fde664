/*
 * LumoTimeText builds a LumoScanTimeTexts for this one call and returns its texts for the given
 * seconds and eighths.
 */
#include "app/bindings/lumo/lumo_time_texts.h"

namespace qm::bindings {

TimeTexts LumoTimeText(const LumoFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                       std::int32_t eighths) {
  return LumoScanTimeTexts(functions, format).texts(seconds, eighths);
}

}  // namespace qm::bindings
