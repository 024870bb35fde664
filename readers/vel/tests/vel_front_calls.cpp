/*
 * Wraps each long front-library query in a function that creates the text buffers, passes the
 * address of each field of a result record as the query's outputs, and copies the texts into the
 * record's strings after the call returns. Every text output gets a zero-filled Text buffer one
 * byte longer than its published size, so str() finds a terminator even when the library fills all
 * published bytes. Numeric fields start at the record's defaults, except in groupPlace, which
 * presets them to a marker so a test can tell which outputs the library wrote. The functions keep
 * no state between calls, and handles come from the caller.
 */
#include "readers/vel/tests/vel_front_calls.h"

#include <vector>

namespace qm::readers::vel::test {
namespace {

// Preset for groupPlace's outputs: a field that still holds it after the call was not written.
constexpr int32_t kMarker = 0x5A5A5A5A;

// A buffer of the published size plus one zero byte, so a text is read even
// if a library left it unterminated.
struct Text {
  // The extra zero sits at index size, past every byte the library is given, so it always ends the
  // text.
  explicit Text(std::size_t size) : bytes(size + 1, '\0') {}
  char* data() { return bytes.data(); }
  // Builds the string from the pointer, so it stops at the first zero byte and drops whatever
  // follows it.
  std::string str() const { return bytes.data(); }
  std::vector<char> bytes;
};

}  // namespace

Connect connectOfPath(const std::string& path) {
  Connect c;
  Text serial(VEL_SERIAL_SIZE);
  // The query's int16_t return goes into result: the tests compare it with type codes on success
  // and with status codes on failure.
  c.result = DllVelgetFileConnectInfo(path.c_str(), serial.data(), &c.wrapCount, &c.word64, &c.firstSeconds,
                                      &c.firstEighths, &c.lastSeconds, &c.lastEighths, &c.timeChange,
                                      &c.startCondition, &c.divideCondition);
  // Copied whatever the result: a call that writes nothing leaves the buffer all zeros, which
  // gives an empty serial.
  c.serial = serial.str();
  return c;
}

Connect connectOfHandle(uint32_t handle) {
  Connect c;
  Text serial(VEL_SERIAL_SIZE);
  // Same outputs as the path query in the same order, but the file is named by an open handle.
  c.result = DllVelgetFileCnctInfoHandle(handle, serial.data(), &c.wrapCount, &c.word64, &c.firstSeconds,
                                         &c.firstEighths, &c.lastSeconds, &c.lastEighths, &c.timeChange,
                                         &c.startCondition, &c.divideCondition);
  c.serial = serial.str();
  return c;
}

Info info(uint32_t handle) {
  Info i;
  Text model(VEL_MODEL_SIZE);
  // The outputs follow the library's parameter order: a swap between two int32_t pointers would
  // still compile and would silently mix up fields.
  i.status =
      DllVelgetInfoFile(handle, &i.measuring, &i.math, &i.records, &i.one, &i.intervalSeconds, &i.intervalEighths,
                        &i.triggerPosition, &i.triggerSeconds, &i.triggerEighths, &i.alarmsPresent, &i.four,
                        &i.messageCount, model.data(), &i.crcStatus, &i.alarmCount, &i.external);
  i.model = model.str();
  return i;
}

Info2 info2(uint32_t handle) {
  Info2 i;
  Text serial(VEL_SERIAL_SIZE), message(VEL_FILE_MESSAGE_SIZE), startUser(VEL_USER_SIZE), stopUser(VEL_USER_SIZE);
  Text application(VEL_BATCH_TEXT_SIZE), supervisor(VEL_BATCH_TEXT_SIZE), manager(VEL_BATCH_TEXT_SIZE);
  Text batchName(VEL_BATCH_TEXT_SIZE), commentUser(VEL_USER_SIZE);
  Text comment1(VEL_COMMENT_SIZE), comment2(VEL_COMMENT_SIZE), comment3(VEL_COMMENT_SIZE);
  // The arguments follow the prototype, not Info2's field order. type, word10 and batchNumber are
  // int16_t and sit among the int32_t outputs, so a swap between pointers of different widths
  // fails to compile, but a swap between two of the same width goes unnoticed.
  i.status = DllVelgetInfo2File(
      handle, &i.type, serial.data(), &i.word60, &i.word64, &i.totalWritten, &i.word10, message.data(),
      &i.timeChange, &i.startCondition, &i.divideCondition, &i.batchPresent, &i.startedBy, startUser.data(),
      &i.stoppedBy, stopUser.data(), &i.batchTextsPresent, application.data(), supervisor.data(), manager.data(),
      batchName.data(), &i.batchNumber, commentUser.data(), &i.commentSeconds, &i.commentEighths, comment1.data(),
      comment2.data(), comment3.data(), &i.tagsUsed, &i.handedCode, &i.secondInterval, &i.zero);
  // All twelve texts are copied, and each one ends at its own buffer's terminator.
  i.serial = serial.str();
  i.fileMessage = message.str();
  i.startUser = startUser.str();
  i.stopUser = stopUser.str();
  i.application = application.str();
  i.supervisor = supervisor.str();
  i.manager = manager.str();
  i.batchName = batchName.str();
  i.commentUser = commentUser.str();
  i.comment1 = comment1.str();
  i.comment2 = comment2.str();
  i.comment3 = comment3.str();
  return i;
}

Channel channel(uint32_t handle, int32_t index) {
  Channel c;
  Text name(VEL_CHANNEL_NAME_SIZE), tag(VEL_TAG_SIZE), spare(VEL_SPARE_SIZE), unit(VEL_UNIT_SIZE);
  // scaleLow and scaleHigh receive doubles and the other numbers int32_t, in the prototype's
  // order.
  c.status = DllVelgetChDataInfo2File(handle, index, &c.isMath, &c.isMath2, name.data(), tag.data(), spare.data(),
                                      unit.data(), &c.decimals, &c.scaleLow, &c.scaleHigh, &c.colour, &c.logScale,
                                      &c.scaleType, &c.logLow, &c.logHigh);
  c.name = name.str();
  c.tag = tag.str();
  c.spare = spare.str();
  c.unit = unit.str();
  return c;
}

GroupPlace groupPlace(uint32_t handle, int32_t group, int32_t place) {
  GroupPlace p;
  // The six int32_t outputs are preset to the marker. channel is not preset, because the tests
  // expect it to be written and to read -1 for a place without a channel.
  for (int32_t* out : {&p.one, &p.mark1Shown, &p.mark2Shown, &p.colour, &p.displayFlag, &p.logScale})
    *out = kMarker;
  // The doubles receive kMarker converted to double, 1515870810.0, so a test can compare them back
  // with kMarker.
  p.scaleLow = p.scaleHigh = p.mark1Value = p.mark2Value = kMarker;
  // The int16_t zone ends get the two-byte pattern 0x5A5A, because kMarker does not fit in 16
  // bits.
  p.zoneLow = p.zoneHigh = 0x5A5A;
  p.status = DllVelgetGroupChInfoFile(handle, group, place, &p.channel, &p.one, &p.scaleLow, &p.scaleHigh,
                                      &p.zoneLow, &p.zoneHigh, &p.mark1Shown, &p.mark2Shown, &p.mark1Value,
                                      &p.mark2Value, &p.colour, &p.displayFlag, &p.logScale);
  return p;
}

Alarm alarm(uint32_t handle, int32_t index) {
  Alarm a;
  // Alarm has no text outputs, so it needs no buffers.
  a.status = DllVelgetAlarmInfoFile(handle, index, &a.channel, &a.level, &a.type, &a.onIndex, &a.onSeconds,
                                    &a.onEighths, &a.offIndex, &a.offSeconds, &a.offEighths);
  return a;
}

Message message(uint32_t handle, int32_t index) {
  Message m;
  Text text(VEL_MESSAGE_TEXT_SIZE), user(VEL_USER_SIZE);
  // Both texts are read from their buffers only after the call.
  m.status = DllVelgetEventInfoFile(handle, index, &m.recordIndex, &m.seconds, &m.eighths, text.data(), &m.number,
                                    &m.entryKind, user.data());
  m.text = text.str();
  m.user = user.str();
  return m;
}

Group group(uint32_t handle, int32_t index) {
  Group g;
  Text name(VEL_GROUP_NAME_SIZE);
  g.status = DllVelgetGroupInfoFile(handle, index, name.data(), &g.count);
  g.name = name.str();
  return g;
}

}  // namespace qm::readers::vel::test
