// The plain C exports of DllVelEventDisplayFile32: each hands its arguments to the
// library's one standard-layout reader instance.
#include "readers/common/reader_export.h"
#include "readers/vel/standard/include/DllVelEventDisplayFile32.h"
#include "readers/vel/vel_library.h"

using namespace qm::readers::vel;

namespace {

// Every export below reaches the reader through this accessor, so they all share one VelLibrary
// object. A handle returned by DllReadOpenVelEventFile is only meaningful to the other exports of
// this same library.
VelLibrary& library() {
  // The function-local static is built on the first call to any export and lives until the program
  // ends. Since C++11 it is constructed exactly once, even if the first calls arrive on several
  // threads at once. Both constructor arguments tie this instance to the standard layout and its
  // profile.
  static VelLibrary instance(kStandardLayout, qm::readers::kVelStdProfile);
  return instance;
}

}  // namespace

// Works from the path alone, with no handle. Its type output is 16-bit, while the connect-info
// exports fill a 32-bit type, so callers must pass a pointer of the matching width to each.
QM_READER_EXPORT int32_t DllIsVelEventDisplayFile(const char* path, int16_t* type) {
  return library().isFile(path, type);
}

// Path-based twin of DllGetCnctInfoHandleVelEventDisplayFile. Both give VelLibrary the same eleven
// output pointers in the same order, so they differ only in naming the file by path or by an open
// handle.
QM_READER_EXPORT int32_t DllGetConnectInfoVelEventDisplayFile(const char* path, char* serial, int32_t* wrapCount,
                                                              int32_t* word64, int32_t* firstSeconds,
                                                              int32_t* firstEighths, int32_t* lastSeconds,
                                                              int32_t* lastEighths, int32_t* type,
                                                              int32_t* timeChange, int32_t* startCondition,
                                                              int32_t* divideCondition) {
  // The braced list follows the parameter order. Every output but serial is int32_t*, so the
  // compiler cannot catch a swap here; a reordered list would silently send values into the wrong
  // caller variable.
  return library().connectInfo(path, {serial, wrapCount, word64, firstSeconds, firstEighths, lastSeconds,
                                      lastEighths, type, timeChange, startCondition, divideCondition});
}

// The handle written here is what every handle-taking export below needs. Pair each successful
// open with DllReadCloseVelEventFile on this same library.
QM_READER_EXPORT int32_t DllReadOpenVelEventFile(const char* path, uint32_t* handle) {
  return library().open(path, handle);
}

// The status comes straight from VelLibrary; this wrapper does no checking of its own on the
// handle.
QM_READER_EXPORT int32_t DllReadCloseVelEventFile(uint32_t handle) { return library().close(handle); }

QM_READER_EXPORT int32_t DllGetCnctInfoHandleVelEventDisplayFile(uint32_t handle, char* serial, int32_t* wrapCount,
                                                                 int32_t* word64, int32_t* firstSeconds,
                                                                 int32_t* firstEighths, int32_t* lastSeconds,
                                                                 int32_t* lastEighths, int32_t* type,
                                                                 int32_t* timeChange, int32_t* startCondition,
                                                                 int32_t* divideCondition) {
  // Same eleven pointers in the same order as the path-based export, so one caller struct layout
  // serves both.
  return library().connectInfoOfHandle(handle, {serial, wrapCount, word64, firstSeconds, firstEighths, lastSeconds,
                                                lastEighths, type, timeChange, startCondition, divideCondition});
}

// The one and four outputs keep their names as they stand. All fifteen outputs are int32_t* apart
// from model, a char buffer.
QM_READER_EXPORT int32_t DllGetInfoVelEventFile(uint32_t handle, int32_t* measuringChannels, int32_t* mathChannels,
                                                int32_t* records, int32_t* one, int32_t* intervalSeconds,
                                                int32_t* intervalEighths, int32_t* triggerPosition,
                                                int32_t* triggerSeconds, int32_t* triggerEighths,
                                                int32_t* alarmsPresent, int32_t* four, int32_t* messageCount,
                                                char* model, int32_t* crcStatus, int32_t* alarmCount) {
  // The list has sixteen members but this export takes only fifteen pointers, so a null pointer
  // fills the last slot.
  return library().info(handle, {measuringChannels, mathChannels, records, one, intervalSeconds, intervalEighths,
                                 triggerPosition, triggerSeconds, triggerEighths, alarmsPresent, four,
                                 messageCount, model, crcStatus, alarmCount, nullptr});
}

// Takes thirty outputs of mixed widths: word10 and batchNumber are 16-bit, the char* parameters
// are text buffers, and the rest are 32-bit integers.
QM_READER_EXPORT int32_t DllGetInfo2VelEventFile(
    uint32_t handle, char* serial, int32_t* word60, int32_t* word64, int32_t* totalWritten, int16_t* word10,
    char* fileMessage, int32_t* timeChange, int32_t* startCondition, int32_t* divideCondition,
    int32_t* batchPresent, int32_t* startedBy, char* startUser, int32_t* stoppedBy, char* stopUser,
    int32_t* batchTextsPresent, char* application, char* supervisor, char* manager, char* batchName,
    int16_t* batchNumber, char* commentUser, int32_t* commentSeconds, int32_t* commentEighths, char* comment1,
    char* comment2, char* comment3, int32_t* tagsUsed, int32_t* handedCode, int32_t* secondInterval,
    int32_t* zero) {
  // The list is laid out five to a row only for reading. Its order is the parameter order, and a
  // swap between two outputs of the same type would compile unnoticed.
  return library().info2(handle, {serial,      word60,         word64,         totalWritten,    word10,
                                  fileMessage, timeChange,     startCondition, divideCondition, batchPresent,
                                  startedBy,   startUser,      stoppedBy,      stopUser,        batchTextsPresent,
                                  application, supervisor,     manager,        batchName,       batchNumber,
                                  commentUser, commentSeconds, commentEighths, comment1,        comment2,
                                  comment3,    tagsUsed,       handedCode,     secondInterval,  zero});
}

// Short form of DllGetChDataInfo2VelEventFile. The first seven outputs match it in order and type.
QM_READER_EXPORT int32_t DllGetChDataInfoVelEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                                      int32_t* isMath2, char* name, char* tag, char* spare,
                                                      char* unit, int32_t* decimals) {
  // Passes only the first seven members of the channel list; the longer export calls the same
  // channelInfo with the same seven followed by scale, colour and log-scale outputs.
  return library().channelInfo(handle, channel, {isMath, isMath2, name, tag, spare, unit, decimals});
}

QM_READER_EXPORT int32_t DllGetChDataInfo2VelEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                                       int32_t* isMath2, char* name, char* tag, char* spare,
                                                       char* unit, int32_t* decimals, double* scaleLow,
                                                       double* scaleHigh, int32_t* colour, int32_t* logScale,
                                                       int32_t* scaleType, int32_t* logLow, int32_t* logHigh) {
  // Same call as the short form, with seven more outputs appended after decimals. Keeping the
  // shared prefix identical is what lets both exports use one library method.
  return library().channelInfo(handle, channel,
                               {isMath, isMath2, name, tag, spare, unit, decimals, scaleLow, scaleHigh, colour,
                                logScale, scaleType, logLow, logHigh});
}

// Unlike most exports, the outputs go to the library as separate arguments rather than a braced
// list. This signature does not state how many doubles values must hold.
QM_READER_EXPORT int32_t DllGetChAlarmInfoVelEventFile(uint32_t handle, int32_t channel, int32_t* hasAlarms,
                                                       int32_t* types, int32_t* zero, double* values) {
  return library().channelAlarmInfo(handle, channel, hasAlarms, types, zero, values);
}

// The block index selects which block's first time, start index, size and record count are
// reported.
QM_READER_EXPORT int32_t DllGetBlockInfoVelEventFile(uint32_t handle, int32_t block, int32_t* firstSeconds,
                                                     int32_t* firstEighths, int32_t* startIndex,
                                                     int32_t* blockSize, int32_t* records) {
  return library().blockInfo(handle, block, firstSeconds, firstEighths, startIndex, blockSize, records);
}

// The false flag marks an event read, with the index taken as a channel; DllGetDataVelDisplayFile
// makes the same call with true and a column. values is void* because the element width is chosen
// inside the library, so the caller's buffer must match it.
QM_READER_EXPORT int32_t DllGetDataVelEventFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                                int32_t* firstSeconds, int32_t* firstEighths, void* values,
                                                int32_t* countRead) {
  return library().data(handle, false, channel, start, count, firstSeconds, firstEighths, values, countRead);
}

QM_READER_EXPORT int32_t DllGetDataVelDisplayFile(uint32_t handle, int32_t column, int32_t start, int32_t count,
                                                  int32_t* firstSeconds, int32_t* firstEighths, void* values,
                                                  int32_t* countRead) {
  // Differs from DllGetDataVelEventFile only in the true flag and in calling its index a column.
  return library().data(handle, true, column, start, count, firstSeconds, firstEighths, values, countRead);
}

// Gives one byte of bits per record in the run, with the number written in countRead.
QM_READER_EXPORT int32_t DllGetAlarmVelEventFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                                 uint8_t* bits, int32_t* countRead) {
  return library().alarmBits(handle, channel, start, count, bits, countRead);
}

// Single-record form of DllGetTimesVelEventFile: one index, one time, and no count output.
QM_READER_EXPORT int32_t DllGetTimeVelEventFile(uint32_t handle, int32_t index, int32_t* seconds,
                                                int32_t* eighths) {
  return library().time(handle, index, seconds, eighths);
}

QM_READER_EXPORT int32_t DllGetTimesVelEventFile(uint32_t handle, int32_t start, int32_t count, int32_t* seconds,
                                                 int32_t* eighths, int32_t* countRead) {
  return library().times(handle, start, count, seconds, eighths, countRead);
}

// The seven outputs go to messageInfo in parameter order; recordIndex, seconds and eighths tie the
// message to a record and its time.
QM_READER_EXPORT int32_t DllGetEventInfoVelEventFile(uint32_t handle, int32_t message, int32_t* recordIndex,
                                                     int32_t* seconds, int32_t* eighths, char* text,
                                                     int32_t* number, int32_t* entryKind, char* user) {
  return library().messageInfo(handle, message, {recordIndex, seconds, eighths, text, number, entryKind, user});
}

// The two counts bound the indices that DllGetGroupInfoVelEventFile and
// DllGetGroupChInfoVelEventFile accept.
QM_READER_EXPORT int32_t DllGetGroupNumVelEventFile(uint32_t handle, int32_t* groups, int32_t* channelsPerGroup) {
  return library().groupNum(handle, groups, channelsPerGroup);
}

QM_READER_EXPORT int32_t DllGetGroupInfoVelEventFile(uint32_t handle, int32_t group, char* name,
                                                     int32_t* channelCount) {
  return library().groupInfo(handle, group, name, channelCount);
}

// A place is a position inside a group, and channel reports which channel sits there. zoneLow and
// zoneHigh are 16-bit, unlike the other integer outputs.
QM_READER_EXPORT int32_t DllGetGroupChInfoVelEventFile(uint32_t handle, int32_t group, int32_t place,
                                                       int32_t* channel, int32_t* one, double* scaleLow,
                                                       double* scaleHigh, int16_t* zoneLow, int16_t* zoneHigh,
                                                       int32_t* mark1Shown, int32_t* mark2Shown,
                                                       double* mark1Value, double* mark2Value, int32_t* colour,
                                                       int32_t* displayFlag, int32_t* logScale) {
  return library().groupPlaceInfo(handle, group, place,
                                  {channel, one, scaleLow, scaleHigh, zoneLow, zoneHigh, mark1Shown, mark2Shown,
                                   mark1Value, mark2Value, colour, displayFlag, logScale});
}

// Each alarm reports an on and an off point, each as a record index plus seconds and eighths.
QM_READER_EXPORT int32_t DllGetAlarmInfoVelEventFile(uint32_t handle, int32_t alarm, int32_t* channel,
                                                     int32_t* level, int32_t* type, int32_t* onIndex,
                                                     int32_t* onSeconds, int32_t* onEighths, int32_t* offIndex,
                                                     int32_t* offSeconds, int32_t* offEighths) {
  return library().alarmInfo(
      handle, alarm, {channel, level, type, onIndex, onSeconds, onEighths, offIndex, offSeconds, offEighths});
}
