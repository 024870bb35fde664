// The exports of DllVelFileAccess32: a type test picks the standard or the
// extended-channel library, the front handle keeps the type code and that
// library's handle, and every query is passed on to the library that
// opened the file.
#include <cstring>
#include <memory>
#include <type_traits>

#include "readers/common/handle_table.h"
#include "readers/common/reader_export.h"
#include "readers/common/to_date_time.h"
#include "readers/vel/extended/include/DllVelExtFileAccess.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/standard/include/DllVelEventDisplayFile32.h"

using qm::readers::guardedExport;
using qm::readers::guardedProcedure;
using qm::readers::HandleTable;

namespace {

// Returned by DllVelgetFileCnctInfoHandle both for a handle that names no open file and for an
// inner query that fails, so a caller cannot tell those two cases apart.
constexpr int16_t kNoType = -1;  // the handle connection query's "no file"

// One open file as the front sees it: the type code picks the library for every later call, and
// inner means something only to that library.
struct FrontFile {
  int16_t type;    // 48, 49, 64 or 65
  uint32_t inner;  // the handle of the library that opened the file
};

// A function-local static is built on first use, so the table exists before any export touches it,
// whatever order static objects are set up in; every export shares this one table.
HandleTable<FrontFile>& files() {
  static HandleTable<FrontFile> table;
  return table;
}

bool isStandard(int16_t type) { return type == VEL_TYPE_STANDARD_EVENT || type == VEL_TYPE_STANDARD_DISPLAY; }
bool isExtended(int16_t type) { return type == VEL_TYPE_EXTENDED_EVENT || type == VEL_TYPE_EXTENDED_DISPLAY; }

// Writes only when the caller passed an output, so a pointer handed to put may be null.
template <typename T>
void put(T* out, T value) {
  if (out) *out = value;
}

// The type code, or the extended library's status when neither library
// takes the file.
int16_t typeTest(const char* path) {
  // The standard library is asked first, and the extended library only when the standard one
  // refuses. In that case the extended library's status becomes the answer and the standard one's
  // is dropped. Callers treat any value outside the four type codes as a refusal.
  int16_t type = 0;
  if (DllIsVelEventDisplayFile(path, &type) == VEL_STATUS_OK) return type;
  const int32_t status = DllIsVelExtChEventDisplayFile(path, &type);
  // The 32-bit status is narrowed to int16_t so that it can share the return value with the type
  // codes.
  return status == VEL_STATUS_OK ? type : static_cast<int16_t>(status);
}

// Runs `standard` or `extended` with the open file by its type; `noFile`
// for a handle that names no open file.
template <typename Result, typename Standard, typename Extended>
Result dispatch(uint32_t handle, Result noFile, Standard standard, Extended extended) {
  return guardedExport(noFile, [&]() -> Result {
    // The pointer from the table is used only inside this call; the handlers get the FrontFile by
    // const reference and must not keep it.
    const FrontFile* file = files().get(handle);
    if (!file) return noFile;
    if (isStandard(file->type)) return standard(*file);
    if (isExtended(file->type)) return extended(*file);
    // A stored type in neither set answers noFile, the same as an unknown handle.
    return noFile;
  });
}

// Passes a query on unchanged, the inner handle in place of the front handle.
template <typename... Args>
int32_t forward(uint32_t handle, int32_t (*standard)(uint32_t, Args...), int32_t (*extended)(uint32_t, Args...),
                std::type_identity_t<Args>... args) {
  // type_identity_t makes Args be deduced from the two function pointers alone, so an argument
  // such as an int channel converts to the parameter type instead of clashing with it. Both
  // libraries' functions must therefore have the same signature. Exports whose two functions
  // differ, such as DllVelgetInfoFile, call dispatch themselves.
  return dispatch(
      handle, int32_t{VEL_STATUS_NO_FILE}, [&](const FrontFile& file) { return standard(file.inner, args...); },
      [&](const FrontFile& file) { return extended(file.inner, args...); });
}

// Closes through the library that opened the file, chosen by the stored type. The close status is
// dropped, and a type in neither set closes nothing.
void closeInner(const FrontFile& file) {
  if (isStandard(file.type)) DllReadCloseVelEventFile(file.inner);
  if (isExtended(file.type)) DllReadCloseVelExtChEventFile(file.inner);
}

}  // namespace

QM_READER_EXPORT int16_t DllVelgetTypeFile(const char* path) {
  // The answer is the type code when a library takes the file, else a status; NOT_THIS_FORMAT is
  // the fallback handed to guardedExport.
  return guardedExport(int16_t{VEL_STATUS_NOT_THIS_FORMAT}, [&] { return typeTest(path); });
}

QM_READER_EXPORT int16_t DllVelgetFileConnectInfo(const char* path, char* serial, int32_t* wrapCount,
                                                  int32_t* word64, int32_t* firstSeconds, int32_t* firstEighths,
                                                  int32_t* lastSeconds, int32_t* lastEighths, int32_t* timeChange,
                                                  int32_t* startCondition, int32_t* divideCondition) {
  return guardedExport(int16_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> int16_t {
    const int16_t type = typeTest(path);
    // A path the type test refuses returns here, before any output is touched.
    if (!isStandard(type) && !isExtended(type)) return VEL_STATUS_NOT_THIS_FORMAT;
    int32_t innerType = 0;
    // Both connection queries share one signature, so the conditional yields a single function
    // pointer.
    const auto connect =
        isExtended(type) ? DllGetConnectInfoVelExtChEventDisplayFile : DllGetConnectInfoVelEventDisplayFile;
    if (connect(path, serial, wrapCount, word64, firstSeconds, firstEighths, lastSeconds, lastEighths, &innerType,
                timeChange, startCondition, divideCondition) == VEL_STATUS_OK) {
      // The answer is the connection query's own type code, not the code the type test returned.
      return static_cast<int16_t>(innerType);
    }
    // Reached when the type test took the file but its connection query failed. Every output given
    // is cleared, so serial must hold at least VEL_SERIAL_SIZE bytes.
    if (serial) std::memset(serial, 0, VEL_SERIAL_SIZE);
    for (int32_t* out : {wrapCount, word64, firstSeconds, firstEighths, lastSeconds, lastEighths, timeChange,
                         startCondition, divideCondition}) {
      put(out, 0);
    }
    return VEL_STATUS_NOT_THIS_FORMAT;
  });
}

QM_READER_EXPORT int32_t DllVelopenReadFile(const char* path, uint32_t* handle) {
  return guardedExport(int32_t{VEL_STATUS_NOT_THIS_FORMAT}, [&]() -> int32_t {
    // Each open runs the type test itself, and the stored type is this result.
    const int16_t type = typeTest(path);
    if (!isStandard(type) && !isExtended(type)) return VEL_STATUS_NOT_THIS_FORMAT;
    FrontFile file{type, 0};
    // A failing status from the inner open is passed on unchanged, so statuses other than the two
    // seen below can reach the caller.
    const int32_t status = isStandard(type) ? DllReadOpenVelEventFile(path, &file.inner)
                                            : DllReadOpenVelExtChEventFile(path, &file.inner);
    if (status != VEL_STATUS_OK) return status;
    // The table takes ownership of a heap copy of file; with no handle output, nothing is added.
    const uint32_t added = handle ? files().add(std::make_unique<FrontFile>(file)) : 0;
    if (added == HandleTable<FrontFile>::kNoHandle) {
      closeInner(file);  // no handle output, or no free handle: nothing keeps the file open
      // Asked without a handle output, the open answers OK after closing the file again, so the
      // call only reports whether the file could be opened. With an output but no free handle, it
      // answers NOT_THIS_FORMAT.
      return handle ? VEL_STATUS_NOT_THIS_FORMAT : VEL_STATUS_OK;
    }
    *handle = added;
    return VEL_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllVelcloseReadFile(uint32_t handle) {
  return guardedExport(int32_t{VEL_STATUS_OK}, [&]() -> int32_t {
    // take removes the entry and hands back its ownership. When it finds nothing, as for an
    // unknown or already closed handle, the call still answers OK.
    if (const auto file = files().take(handle)) closeInner(*file);
    return VEL_STATUS_OK;
  });
}

QM_READER_EXPORT int16_t DllVelgetFileCnctInfoHandle(uint32_t handle, char* serial, int32_t* wrapCount,
                                                     int32_t* word64, int32_t* firstSeconds, int32_t* firstEighths,
                                                     int32_t* lastSeconds, int32_t* lastEighths,
                                                     int32_t* timeChange, int32_t* startCondition,
                                                     int32_t* divideCondition) {
  // A generic lambda, so it accepts both libraries' connection functions and builds one handler
  // for each. The outputs are captured by reference and the function by value.
  const auto query = [&](auto connect) {
    return [&, connect](const FrontFile& file) -> int16_t {
      int32_t type = 0;
      const int32_t status = connect(file.inner, serial, wrapCount, word64, firstSeconds, firstEighths,
                                     lastSeconds, lastEighths, &type, timeChange, startCondition, divideCondition);
      // Unlike the by-path query, a failure here clears no outputs.
      return status == VEL_STATUS_OK ? static_cast<int16_t>(type) : kNoType;
    };
  };
  return dispatch(handle, kNoType, query(DllGetCnctInfoHandleVelEventDisplayFile),
                  query(DllGetCnctInfoHandleVelExtChEventDisplayFile));
}

QM_READER_EXPORT int32_t DllVelgetInfoFile(uint32_t handle, int32_t* measuringChannels, int32_t* mathChannels,
                                           int32_t* records, int32_t* one, int32_t* intervalSeconds,
                                           int32_t* intervalEighths, int32_t* triggerPosition,
                                           int32_t* triggerSeconds, int32_t* triggerEighths,
                                           int32_t* alarmsPresent, int32_t* four, int32_t* messageCount,
                                           char* model, int32_t* crcStatus, int32_t* alarmCount,
                                           int32_t* externalChannels) {
  return dispatch(
      handle, int32_t{VEL_STATUS_NO_FILE},
      [&](const FrontFile& file) {
        // The standard library's info query has no external channel output, so the front writes
        // that one itself after the call, whatever the status.
        const int32_t status =
            DllGetInfoVelEventFile(file.inner, measuringChannels, mathChannels, records, one, intervalSeconds,
                                   intervalEighths, triggerPosition, triggerSeconds, triggerEighths, alarmsPresent,
                                   four, messageCount, model, crcStatus, alarmCount);
        put(externalChannels, -1);  // a standard file has no external channels
        return status;
      },
      [&](const FrontFile& file) {
        // The extended library's query fills externalChannels itself.
        return DllGetInfoVelExtChEventFile(file.inner, measuringChannels, mathChannels, records, one,
                                           intervalSeconds, intervalEighths, triggerPosition, triggerSeconds,
                                           triggerEighths, alarmsPresent, four, messageCount, model, crcStatus,
                                           alarmCount, externalChannels);
      });
}

QM_READER_EXPORT int32_t DllVelgetInfo2File(uint32_t handle, int16_t* type, char* serial, int32_t* word60,
                                            int32_t* word64, int32_t* totalWritten, int16_t* word10,
                                            char* fileMessage, int32_t* timeChange, int32_t* startCondition,
                                            int32_t* divideCondition, int32_t* batchPresent, int32_t* startedBy,
                                            char* startUser, int32_t* stoppedBy, char* stopUser,
                                            int32_t* batchTextsPresent, char* application, char* supervisor,
                                            char* manager, char* batchName, int16_t* batchNumber,
                                            char* commentUser, int32_t* commentSeconds, int32_t* commentEighths,
                                            char* comment1, char* comment2, char* comment3, int32_t* tagsUsed,
                                            int32_t* handedCode, int32_t* secondInterval, int32_t* zero) {
  const auto query = [&](auto info2) {
    // info2 is one library's function, taken by value; the outputs stay captured by reference.
    return [&, info2](const FrontFile& file) -> int32_t {
      const int32_t status =
          info2(file.inner, serial, word60, word64, totalWritten, word10, fileMessage, timeChange, startCondition,
                divideCondition, batchPresent, startedBy, startUser, stoppedBy, stopUser, batchTextsPresent,
                application, supervisor, manager, batchName, batchNumber, commentUser, commentSeconds,
                commentEighths, comment1, comment2, comment3, tagsUsed, handedCode, secondInterval, zero);
      // The type output reports the front's stored type rather than anything the inner library
      // says, and it is written even when the inner query fails.
      put(type, file.type);
      return status;
    };
  };
  return dispatch(handle, int32_t{VEL_STATUS_NO_FILE}, query(DllGetInfo2VelEventFile),
                  query(DllGetInfo2VelExtChEventFile));
}

QM_READER_EXPORT int32_t DllVelgetChDataInfoFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                                 int32_t* isMath2, char* name, char* tag, char* spare, char* unit,
                                                 int32_t* decimals) {
  // Channel descriptions come unchanged from whichever library opened the file.
  return forward(handle, DllGetChDataInfoVelEventFile, DllGetChDataInfoVelExtChEventFile, channel, isMath, isMath2,
                 name, tag, spare, unit, decimals);
}

QM_READER_EXPORT int32_t DllVelgetChDataInfo2File(uint32_t handle, int32_t channel, int32_t* isMath,
                                                  int32_t* isMath2, char* name, char* tag, char* spare, char* unit,
                                                  int32_t* decimals, double* scaleLow, double* scaleHigh,
                                                  int32_t* colour, int32_t* logScale, int32_t* scaleType,
                                                  int32_t* logLow, int32_t* logHigh) {
  // The same query as above, with the scale, colour and log settings added.
  return forward(handle, DllGetChDataInfo2VelEventFile, DllGetChDataInfo2VelExtChEventFile, channel, isMath,
                 isMath2, name, tag, spare, unit, decimals, scaleLow, scaleHigh, colour, logScale, scaleType,
                 logLow, logHigh);
}

QM_READER_EXPORT int32_t DllVelgetChAlarmInfoFile(uint32_t handle, int32_t channel, int32_t* hasAlarms,
                                                  int32_t* types, int32_t* zero, double* values) {
  // Alarm settings of one channel, forwarded unchanged.
  return forward(handle, DllGetChAlarmInfoVelEventFile, DllGetChAlarmInfoVelExtChEventFile, channel, hasAlarms,
                 types, zero, values);
}

QM_READER_EXPORT int32_t DllVelgetBlockInfoFile(uint32_t handle, int32_t block, int32_t* firstSeconds,
                                                int32_t* firstEighths, int32_t* startIndex, int32_t* blockSize,
                                                int32_t* records) {
  // Timing and extent of one block, forwarded unchanged.
  return forward(handle, DllGetBlockInfoVelEventFile, DllGetBlockInfoVelExtChEventFile, block, firstSeconds,
                 firstEighths, startIndex, blockSize, records);
}

// Event or display data by the file's type; the value width follows the
// channel's kind in the inner library, whichever of the three names is used.
QM_READER_EXPORT int32_t DllVelgetDataFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                           int32_t* firstSeconds, int32_t* firstEighths, void* values,
                                           int32_t* countRead) {
  return guardedExport(int32_t{VEL_STATUS_NO_FILE}, [&]() -> int32_t {
    // Only this export tells event files from display files. The switch needs the exact type code,
    // because standard and extended files each have their own display reader.
    const FrontFile* file = files().get(handle);
    if (!file) return VEL_STATUS_NO_FILE;
    switch (file->type) {
      case VEL_TYPE_STANDARD_EVENT:
        return DllGetDataVelEventFile(file->inner, channel, start, count, firstSeconds, firstEighths, values,
                                      countRead);
      case VEL_TYPE_STANDARD_DISPLAY:
        return DllGetDataVelDisplayFile(file->inner, channel, start, count, firstSeconds, firstEighths, values,
                                        countRead);
      case VEL_TYPE_EXTENDED_EVENT:
        return DllGetDataVelExtChEventFile(file->inner, channel, start, count, firstSeconds, firstEighths, values,
                                           countRead);
      case VEL_TYPE_EXTENDED_DISPLAY:
        return DllGetDataVelExtChDisplayFile(file->inner, channel, start, count, firstSeconds, firstEighths,
                                             values, countRead);
      // A stored type outside the four answers the same as an unknown handle.
      default:
        return VEL_STATUS_NO_FILE;
    }
  });
}

// alias binds this name to the symbol DllVelgetDataFile, so the call runs exactly that code, with
// no check that the channel is a measuring channel. An alias target must be defined in this
// translation unit under that unmangled name.
extern "C" __attribute__((visibility("default"), alias("DllVelgetDataFile"))) int32_t DllVelgetMeasDataFile(
    uint32_t handle, int32_t channel, int32_t start, int32_t count, int32_t* firstSeconds, int32_t* firstEighths,
    void* values, int32_t* countRead);
// The same alias for math channels; the inner library's channel kind, not the name called, decides
// how the values are read.
extern "C" __attribute__((visibility("default"), alias("DllVelgetDataFile"))) int32_t DllVelgetMathDataFile(
    uint32_t handle, int32_t channel, int32_t start, int32_t count, int32_t* firstSeconds, int32_t* firstEighths,
    void* values, int32_t* countRead);

QM_READER_EXPORT int32_t DllVelgetAlarmFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                            uint8_t* bits, int32_t* countRead) {
  // Alarm state bytes for a run of records, forwarded unchanged.
  return forward(handle, DllGetAlarmVelEventFile, DllGetAlarmVelExtChEventFile, channel, start, count, bits,
                 countRead);
}

QM_READER_EXPORT int32_t DllVelgetTimeFile(uint32_t handle, int32_t index, int32_t* seconds, int32_t* eighths) {
  // The time of one record by index; DllVelgetTimesFile below reads a range of them.
  return forward(handle, DllGetTimeVelEventFile, DllGetTimeVelExtChEventFile, index, seconds, eighths);
}

QM_READER_EXPORT int32_t DllVelgetTimesFile(uint32_t handle, int32_t start, int32_t count, int32_t* seconds,
                                            int32_t* eighths, int32_t* countRead) {
  // The times of count records from start; countRead reports how many were filled.
  return forward(handle, DllGetTimesVelEventFile, DllGetTimesVelExtChEventFile, start, count, seconds, eighths,
                 countRead);
}

QM_READER_EXPORT int32_t DllVelgetEventInfoFile(uint32_t handle, int32_t message, int32_t* recordIndex,
                                                int32_t* seconds, int32_t* eighths, char* text, int32_t* number,
                                                int32_t* entryKind, char* user) {
  // One message entry by number, forwarded unchanged.
  return forward(handle, DllGetEventInfoVelEventFile, DllGetEventInfoVelExtChEventFile, message, recordIndex,
                 seconds, eighths, text, number, entryKind, user);
}

// Because this status equals the success answer, a caller can tell an unknown handle only by
// presetting groups and channelsPerGroup and finding them unchanged.
QM_READER_EXPORT int32_t DllVelgetGroupNumFile(uint32_t handle, int32_t* groups, int32_t* channelsPerGroup) {
  // No file answers 0 here, without writing.
  return dispatch(
      handle, int32_t{VEL_STATUS_OK},
      [&](const FrontFile& file) { return DllGetGroupNumVelEventFile(file.inner, groups, channelsPerGroup); },
      [&](const FrontFile& file) {
        return DllGetGroupNumVelExtChEventFile(file.inner, groups, channelsPerGroup);
      });
}

QM_READER_EXPORT int32_t DllVelgetGroupInfoFile(uint32_t handle, int32_t group, char* name,
                                                int32_t* channelCount) {
  // The name and channel count of one group, forwarded unchanged.
  return forward(handle, DllGetGroupInfoVelEventFile, DllGetGroupInfoVelExtChEventFile, group, name, channelCount);
}

QM_READER_EXPORT int32_t DllVelgetGroupChInfoFile(uint32_t handle, int32_t group, int32_t place, int32_t* channel,
                                                  int32_t* one, double* scaleLow, double* scaleHigh,
                                                  int16_t* zoneLow, int16_t* zoneHigh, int32_t* mark1Shown,
                                                  int32_t* mark2Shown, double* mark1Value, double* mark2Value,
                                                  int32_t* colour, int32_t* displayFlag, int32_t* logScale) {
  // The display settings of the channel at one place in a group, forwarded unchanged.
  return forward(handle, DllGetGroupChInfoVelEventFile, DllGetGroupChInfoVelExtChEventFile, group, place, channel,
                 one, scaleLow, scaleHigh, zoneLow, zoneHigh, mark1Shown, mark2Shown, mark1Value, mark2Value,
                 colour, displayFlag, logScale);
}

QM_READER_EXPORT int32_t DllVelgetAlarmInfoFile(uint32_t handle, int32_t alarm, int32_t* channel, int32_t* level,
                                                int32_t* type, int32_t* onIndex, int32_t* onSeconds,
                                                int32_t* onEighths, int32_t* offIndex, int32_t* offSeconds,
                                                int32_t* offEighths) {
  // The on and off times of one alarm, forwarded unchanged.
  return forward(handle, DllGetAlarmInfoVelEventFile, DllGetAlarmInfoVelExtChEventFile, alarm, channel, level,
                 type, onIndex, onSeconds, onEighths, offIndex, offSeconds, offEighths);
}

QM_READER_EXPORT void DllVeltoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                       int32_t* minute, int32_t* second) {
  // The conversion itself lives in the common readers code and needs no open file. The fuzz
  // harness checks that negative seconds leave every output at 0 and that all-null outputs are
  // accepted.
  guardedProcedure([&] { qm::readers::toDateTime(seconds, year, month, day, hour, minute, second); });
}
