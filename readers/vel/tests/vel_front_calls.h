// The front library's long queries as calls that return their outputs in
// one record, so tests name the outputs they check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "readers/vel/front/include/DllVelFileAccess32.h"

namespace qm::readers::vel::test {

// Shared by both connection queries. result holds the query's return: a type code on success,
// otherwise a status.
struct Connect {
  int16_t result = 0;
  std::string serial;
  int32_t wrapCount = 0, word64 = 0, firstSeconds = 0, firstEighths = 0, lastSeconds = 0, lastEighths = 0;
  int32_t timeChange = 0, startCondition = 0, divideCondition = 0;
};
Connect connectOfPath(const std::string& path);
// Takes a handle returned by DllVelopenReadFile.
Connect connectOfHandle(uint32_t handle);

// Outputs of DllVelgetInfoFile. status is the return value, and model is copied from its buffer
// after the call.
struct Info {
  int32_t status = 0;
  int32_t measuring = 0, math = 0, records = 0, one = 0, intervalSeconds = 0, intervalEighths = 0;
  int32_t triggerPosition = 0, triggerSeconds = 0, triggerEighths = 0, alarmsPresent = 0, four = 0;
  int32_t messageCount = 0, crcStatus = 0, alarmCount = 0, external = 0;
  std::string model;
};
Info info(uint32_t handle);

// Outputs of DllVelgetInfo2File. Three fields are int16_t to match the query's pointer types, and
// twelve are texts copied after the call.
struct Info2 {
  int32_t status = 0;
  int16_t type = 0, word10 = 0, batchNumber = 0;
  std::string serial, fileMessage, startUser, stopUser, application, supervisor, manager, batchName;
  std::string commentUser, comment1, comment2, comment3;
  int32_t word60 = 0, word64 = 0, totalWritten = 0, timeChange = 0, startCondition = 0, divideCondition = 0;
  int32_t batchPresent = 0, startedBy = 0, stoppedBy = 0, batchTextsPresent = 0, commentSeconds = 0;
  int32_t commentEighths = 0, tagsUsed = 0, handedCode = 0, secondInterval = 0, zero = 0;
};
Info2 info2(uint32_t handle);

// Outputs of DllVelgetChDataInfo2File for one channel index. The scale ends are doubles and the
// rest are int32_t.
struct Channel {
  int32_t status = 0;
  int32_t isMath = 0, isMath2 = 0, decimals = 0, colour = 0, logScale = 0, scaleType = 0, logLow = 0, logHigh = 0;
  std::string name, tag, spare, unit;
  double scaleLow = 0, scaleHigh = 0;
};
Channel channel(uint32_t handle, int32_t index);

// zoneLow and zoneHigh are int16_t and the scale ends and mark values are doubles, matching the
// query's output types. channel is -1 when the place has no channel.
struct GroupPlace {
  int32_t status = 0;
  int32_t channel = 0, one = 0, mark1Shown = 0, mark2Shown = 0, colour = 0, displayFlag = 0, logScale = 0;
  int16_t zoneLow = 0, zoneHigh = 0;
  double scaleLow = 0, scaleHigh = 0, mark1Value = 0, mark2Value = 0;
};
// Outputs start at a marker value so a test sees which were written.
GroupPlace groupPlace(uint32_t handle, int32_t group, int32_t place);

// Outputs of DllVelgetAlarmInfoFile: the alarm's channel, level and type, plus the record index
// and time at which it came on and went off.
struct Alarm {
  int32_t status = 0;
  int32_t channel = 0, level = 0, type = 0, onIndex = 0, onSeconds = 0, onEighths = 0;
  int32_t offIndex = 0, offSeconds = 0, offEighths = 0;
};
Alarm alarm(uint32_t handle, int32_t index);

// Outputs of DllVelgetEventInfoFile: where and when the entry was made, its text, its number, its
// kind and its user.
struct Message {
  int32_t status = 0;
  int32_t recordIndex = 0, seconds = 0, eighths = 0, number = 0, entryKind = 0;
  std::string text, user;
};
Message message(uint32_t handle, int32_t index);

// count counts the group's places that are not empty, including places whose channel lies outside
// the channel table.
struct Group {
  int32_t status = 0;
  std::string name;
  int32_t count = 0;
};
Group group(uint32_t handle, int32_t index);

}  // namespace qm::readers::vel::test
