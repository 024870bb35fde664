/* DllVelFileAccess32: the one library through which the program reads Vel
   files of both layouts. A type test picks the standard library
   (DllVelEventDisplayFile32) or the extended-channel one
   (DllVelExtFileAccess), which this library needs beside it in its folder;
   every query goes to the library that opened the file. */
#ifndef DLL_VEL_FILE_ACCESS32_H
#define DLL_VEL_FILE_ACCESS32_H

#include <stdint.h>

#include "readers/vel/include/DllVelCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Outputs not described here are those of the inner libraries
   (DllVelEventDisplayFile32.h). Every handle query answers handle 0 and a
   closed or foreign handle with 1 (VEL_STATUS_NO_FILE), except where said. */

/* The type code 48, 49, 64 or 65; when neither library accepts the file
   the extended library's test status (1, -1, -2, -4, -7, -8 or -9). */
int16_t DllVelgetTypeFile(const char* path);

/* The connection values without a handle; the type code (48 or 49 for
   either layout). 1 without writing when the type test refuses the file,
   1 with every output zeroed (VEL_SERIAL_SIZE bytes of the serial) when
   the inner query fails. */
int16_t DllVelgetFileConnectInfo(const char* path, char* serial, int32_t* wrapCount, int32_t* word64,
                                 int32_t* firstSeconds, int32_t* firstEighths, int32_t* lastSeconds,
                                 int32_t* lastEighths, int32_t* timeChange, int32_t* startCondition,
                                 int32_t* divideCondition);

/* 0 and a handle in *handle, or 1 with *handle unchanged. */
int32_t DllVelopenReadFile(const char* path, uint32_t* handle);

/* 0, also for 0 or a handle already closed. */
int32_t DllVelcloseReadFile(uint32_t handle);

/* The type code written by the inner library (48 or 49 for both layouts),
   or -1 for no file. */
int16_t DllVelgetFileCnctInfoHandle(uint32_t handle, char* serial, int32_t* wrapCount,
                                    int32_t* word64, int32_t* firstSeconds, int32_t* firstEighths,
                                    int32_t* lastSeconds, int32_t* lastEighths,
                                    int32_t* timeChange, int32_t* startCondition,
                                    int32_t* divideCondition);

/* The inner information query; the 16th output is the external channel
   count of an extended-channel file and -1 for a standard one. */
int32_t DllVelgetInfoFile(uint32_t handle, int32_t* measuringChannels, int32_t* mathChannels,
                          int32_t* records, int32_t* one, int32_t* intervalSeconds,
                          int32_t* intervalEighths, int32_t* triggerPosition,
                          int32_t* triggerSeconds, int32_t* triggerEighths,
                          int32_t* alarmsPresent, int32_t* four, int32_t* messageCount,
                          char* model, int32_t* crcStatus, int32_t* alarmCount,
                          int32_t* externalChannels);

/* The inner second information query; the type code (48 to 65) is written
   into *type after it. */
int32_t DllVelgetInfo2File(uint32_t handle, int16_t* type, char* serial, int32_t* word60,
                           int32_t* word64, int32_t* totalWritten, int16_t* word10,
                           char* fileMessage, int32_t* timeChange, int32_t* startCondition,
                           int32_t* divideCondition, int32_t* batchPresent, int32_t* startedBy,
                           char* startUser, int32_t* stoppedBy, char* stopUser,
                           int32_t* batchTextsPresent, char* application, char* supervisor,
                           char* manager, char* batchName, int16_t* batchNumber,
                           char* commentUser, int32_t* commentSeconds, int32_t* commentEighths,
                           char* comment1, char* comment2, char* comment3, int32_t* tagsUsed,
                           int32_t* handedCode, int32_t* secondInterval, int32_t* zero);

int32_t DllVelgetChDataInfoFile(uint32_t handle, int32_t channel, int32_t* isMath, int32_t* isMath2,
                                char* name, char* tag, char* spare, char* unit, int32_t* decimals);

int32_t DllVelgetChDataInfo2File(uint32_t handle, int32_t channel, int32_t* isMath,
                                 int32_t* isMath2, char* name, char* tag, char* spare, char* unit,
                                 int32_t* decimals, double* scaleLow, double* scaleHigh,
                                 int32_t* colour, int32_t* logScale, int32_t* scaleType,
                                 int32_t* logLow, int32_t* logHigh);

int32_t DllVelgetChAlarmInfoFile(uint32_t handle, int32_t channel, int32_t* hasAlarms,
                                 int32_t* types, int32_t* zero, double* values);

int32_t DllVelgetBlockInfoFile(uint32_t handle, int32_t block, int32_t* firstSeconds,
                               int32_t* firstEighths, int32_t* startIndex, int32_t* blockSize,
                               int32_t* records);

/* One body under three names: event files by channel, display files by
   column. The values are int16_t, int32_t for a channel of kind 6 (math),
   whichever name is called. */
int32_t DllVelgetDataFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                          int32_t* firstSeconds, int32_t* firstEighths, void* values,
                          int32_t* countRead);
int32_t DllVelgetMeasDataFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                              int32_t* firstSeconds, int32_t* firstEighths, void* values,
                              int32_t* countRead);
int32_t DllVelgetMathDataFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                              int32_t* firstSeconds, int32_t* firstEighths, void* values,
                              int32_t* countRead);

int32_t DllVelgetAlarmFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                           uint8_t* bits, int32_t* countRead);

int32_t DllVelgetTimeFile(uint32_t handle, int32_t index, int32_t* seconds, int32_t* eighths);

int32_t DllVelgetTimesFile(uint32_t handle, int32_t start, int32_t count, int32_t* seconds,
                           int32_t* eighths, int32_t* countRead);

int32_t DllVelgetEventInfoFile(uint32_t handle, int32_t message, int32_t* recordIndex,
                               int32_t* seconds, int32_t* eighths, char* text, int32_t* number,
                               int32_t* entryKind, char* user);

/* 4 and 10, or 23 and 10; 0 without writing for no file. */
int32_t DllVelgetGroupNumFile(uint32_t handle, int32_t* groups, int32_t* channelsPerGroup);

int32_t DllVelgetGroupInfoFile(uint32_t handle, int32_t group, char* name, int32_t* channelCount);

int32_t DllVelgetGroupChInfoFile(uint32_t handle, int32_t group, int32_t place, int32_t* channel,
                                 int32_t* one, double* scaleLow, double* scaleHigh,
                                 int16_t* zoneLow, int16_t* zoneHigh, int32_t* mark1Shown,
                                 int32_t* mark2Shown, double* mark1Value, double* mark2Value,
                                 int32_t* colour, int32_t* displayFlag, int32_t* logScale);

int32_t DllVelgetAlarmInfoFile(uint32_t handle, int32_t alarm, int32_t* channel, int32_t* level,
                               int32_t* type, int32_t* onIndex, int32_t* onSeconds,
                               int32_t* onEighths, int32_t* offIndex, int32_t* offSeconds,
                               int32_t* offEighths);

/* Splits seconds since 1970 into local calendar parts; outputs may be null;
   a time that cannot be split gives 0 in every output. */
void DllVeltoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                      int32_t* minute, int32_t* second);

#ifdef __cplusplus
}
#endif

#endif
