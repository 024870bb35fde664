/*
 * Wraps the three header calls of the Teal library that several procedures share. Each wrapper
 * hands the library one pointer for every output, in the library's argument order, so each field
 * of the struct receives the value at its position. Text buffers are passed after blank(), and the
 * library's status comes back unchanged, leaving each caller to decide which non-OK statuses it
 * accepts, as TealGetInfo does with a missing batch record.
 */
#include "app/bindings/teal/teal_header.h"

namespace qm::bindings {

// Outputs are matched by position only; two neighbouring fields of the same type swapped here
// would still compile.
std::int32_t readBasicInfo(const TealFunctions& functions, std::uint32_t handle, TealBasicInfo& b) {
  return functions.DllTealgetBasicInfo(
      handle, b.serial.blank(), b.headerText.blank(), &b.measured, &b.math, &b.records, &b.count60, &b.count64,
      &b.totalSamples, &b.word10, b.message.blank(), &b.timeChange, &b.startReason, &b.stopReason, &b.tagsUsed,
      &b.intervalSeconds, &b.intervalEighths, &b.samplesBefore, &b.triggerTime, &b.triggerEighths, &b.alarmLevels,
      &b.alarms, &b.messages, &b.batchTexts, &b.batchExists, &b.events, &b.controlModes, &b.groups, &b.perGroup,
      &b.loops, &b.byte185, &b.periodSeconds, &b.constant0, b.model.blank(), &b.crc, &b.word88, &b.signedFlag);
}

std::int32_t readConnectInfo(const TealFunctions& functions, std::uint32_t handle, TealConnectInfo& c) {
  return functions.DllTealgetCnctInfo(handle, c.serial.blank(), &c.marker, &c.count64, &c.firstTime,
                                      &c.firstEighths, &c.lastTime, &c.lastEighths, &c.blockMask, &c.timeChange,
                                      &c.startCondition, &c.stopCondition, &c.infoWord16, &c.infoWord28,
                                      &c.word192, &c.headerWord10, &c.saveType);
}

// A missing batch record is reported through the returned status, which callers test before using
// h.
std::int32_t readBatchHead(const TealFunctions& functions, std::uint32_t handle, TealBatchHead& h) {
  return functions.DllTealgetBatchInfo(handle, &h.startKind, h.startUser.blank(), &h.stopKind, h.stopUser.blank(),
                                       &h.present, h.text1.blank(), h.text2.blank(), h.text3.blank(),
                                       h.name.blank(), &h.number, &h.comments);
}

}  // namespace qm::bindings
