/*
 * Builds one time's date and clock texts by running a fresh record-scan formatter just once.
 */
#include "app/bindings/teal/teal_time_texts.h"

namespace qm::bindings {

TimeTexts TealTimeText(const SorrelToDateTime& split, const RecorderTimeFormat& format, std::int32_t seconds,
                       std::int32_t eighths) {
  return TealScanTimeTexts(split, format).texts(seconds, eighths);
}

}  // namespace qm::bindings
