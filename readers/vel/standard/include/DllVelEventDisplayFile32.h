/* DllVelEventDisplayFile32: reads Vel display (.vds) and event (.vev) files
   of the standard layout. Its caller is the Vel front library. */
#ifndef DLL_VEL_EVENT_DISPLAY_FILE32_H
#define DLL_VEL_EVENT_DISPLAY_FILE32_H

#include <stdint.h>

#include "readers/vel/include/DllVelCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every output may be null (skipped). Queries on a handle return 1
   (VEL_STATUS_NO_FILE) for handle 0 and for a closed or foreign one. */

/* Checks a file's header in order (format, model, year, layout word, kind,
   channels, records) and writes 48 or 49 as soon as the kind has passed,
   so also with -7 and -8. Returns 0, 1, -1, -2, -4, -7, -8 or -9. */
int32_t DllIsVelEventDisplayFile(const char* path, int16_t* type);

/* The connection values from the header, without a handle: serial
   (VEL_SERIAL_SIZE), wrap count, the header word at 64, the times of the
   first and last kept record, type 48 or 49, the time-change flag, the
   starting and the dividing condition. Writes only on success. Returns 0,
   1 (also for a short header), -1, -4, -7, -8 or -9. */
int32_t DllGetConnectInfoVelEventDisplayFile(const char* path, char* serial, int32_t* wrapCount,
                                             int32_t* word64, int32_t* firstSeconds,
                                             int32_t* firstEighths, int32_t* lastSeconds,
                                             int32_t* lastEighths, int32_t* type,
                                             int32_t* timeChange, int32_t* startCondition,
                                             int32_t* divideCondition);

/* Opens a file into *handle (0 on failure). Returns 0, or 1 for a file
   that is missing, fails the header checks or whose structure lies outside
   it. */
int32_t DllReadOpenVelEventFile(const char* path, uint32_t* handle);

/* Closes a handle; 0, also for 0 or a handle already closed. */
int32_t DllReadCloseVelEventFile(uint32_t handle);

/* The connection values of an open file. Returns 0 or 1. */
int32_t DllGetCnctInfoHandleVelEventDisplayFile(uint32_t handle, char* serial, int32_t* wrapCount,
                                                int32_t* word64, int32_t* firstSeconds,
                                                int32_t* firstEighths, int32_t* lastSeconds,
                                                int32_t* lastEighths, int32_t* type,
                                                int32_t* timeChange, int32_t* startCondition,
                                                int32_t* divideCondition);

/* Channel counts, records kept, 1, the interval in seconds and eighths, the
   trigger position, the trigger time (seconds and its stored fraction
   byte), whether an alarm table exists, 4, the message count, the model
   text (VEL_MODEL_SIZE), the CRC status and the alarm count. */
int32_t DllGetInfoVelEventFile(uint32_t handle, int32_t* measuringChannels, int32_t* mathChannels,
                               int32_t* records, int32_t* one, int32_t* intervalSeconds,
                               int32_t* intervalEighths, int32_t* triggerPosition,
                               int32_t* triggerSeconds, int32_t* triggerEighths,
                               int32_t* alarmsPresent, int32_t* four, int32_t* messageCount,
                               char* model, int32_t* crcStatus, int32_t* alarmCount);

/* Header words, file message (VEL_FILE_MESSAGE_SIZE) and the batch block:
   users VEL_USER_SIZE, batch texts VEL_BATCH_TEXT_SIZE, comments
   VEL_COMMENT_SIZE; without a block (or its texts) the codes and the batch
   number are -1 and the texts empty. Then tags used, the code at 293 (1, 2
   or 0), the second interval in seconds and 0. */
int32_t DllGetInfo2VelEventFile(uint32_t handle, char* serial, int32_t* word60, int32_t* word64,
                                int32_t* totalWritten, int16_t* word10, char* fileMessage,
                                int32_t* timeChange, int32_t* startCondition,
                                int32_t* divideCondition, int32_t* batchPresent,
                                int32_t* startedBy, char* startUser, int32_t* stoppedBy,
                                char* stopUser, int32_t* batchTextsPresent, char* application,
                                char* supervisor, char* manager, char* batchName,
                                int16_t* batchNumber, char* commentUser, int32_t* commentSeconds,
                                int32_t* commentEighths, char* comment1, char* comment2,
                                char* comment3, int32_t* tagsUsed, int32_t* handedCode,
                                int32_t* secondInterval, int32_t* zero);

/* A channel by table index: math flag twice, name "CHnn"
   (VEL_CHANNEL_NAME_SIZE), tag (VEL_TAG_SIZE), an empty spare text
   (VEL_SPARE_SIZE), unit (VEL_UNIT_SIZE), decimal places. Returns 0 or 1. */
int32_t DllGetChDataInfoVelEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                     int32_t* isMath2, char* name, char* tag, char* spare,
                                     char* unit, int32_t* decimals);

/* As above, then the scale ends (scaled; a logarithmic channel's as
   stored), the colour, the log flag, the scale type (1, 3 or 0) and the
   log exponents (0 for a linear channel). */
int32_t DllGetChDataInfo2VelEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                      int32_t* isMath2, char* name, char* tag, char* spare,
                                      char* unit, int32_t* decimals, double* scaleLow,
                                      double* scaleHigh, int32_t* colour, int32_t* logScale,
                                      int32_t* scaleType, int32_t* logLow, int32_t* logHigh);

/* Whether the channel has alarms, the type of the first alarm of each of
   the VEL_ALARM_LEVELS levels, 0 and four values 0.0. Without an alarm
   table: 0 and 0, the arrays untouched. Returns 0 or 1. */
int32_t DllGetChAlarmInfoVelEventFile(uint32_t handle, int32_t channel, int32_t* hasAlarms,
                                      int32_t* types, int32_t* zero, double* values);

/* Block 0 (the only one): time of the first record, 0, the header word at
   88, the records kept. Returns 0 or 1. */
int32_t DllGetBlockInfoVelEventFile(uint32_t handle, int32_t block, int32_t* firstSeconds,
                                    int32_t* firstEighths, int32_t* startIndex, int32_t* blockSize,
                                    int32_t* records);

/* Values of a channel (event file) or of a column (display file: 2 x
   channel for the minimum, + 1 for the maximum) for records start on (0 =
   the oldest), at most up to the newest: int16_t per record for a channel
   of kind 6 (math) int32_t. The time of the first kept record is written
   always. A channel or column outside the table, a start outside the
   records or a count <= 0 reads nothing: 0 with count 0. Returns 1 when
   the file ends inside the run, with the whole records before it. */
int32_t DllGetDataVelEventFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                               int32_t* firstSeconds, int32_t* firstEighths, void* values,
                               int32_t* countRead);
int32_t DllGetDataVelDisplayFile(uint32_t handle, int32_t column, int32_t start, int32_t count,
                                 int32_t* firstSeconds, int32_t* firstEighths, void* values,
                                 int32_t* countRead);

/* One byte per record from start: bit j set while an alarm of level j is
   on. Bounds as for the values. Returns 0 or 1. */
int32_t DllGetAlarmVelEventFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                uint8_t* bits, int32_t* countRead);

/* The time of one record; 1 for an index outside the records. */
int32_t DllGetTimeVelEventFile(uint32_t handle, int32_t index, int32_t* seconds, int32_t* eighths);

/* The times of records start on, at most up to the newest; 1 for a start
   at or past the records kept; a negative start or a count <= 0 writes
   nothing and counts 0. */
int32_t DllGetTimesVelEventFile(uint32_t handle, int32_t start, int32_t count, int32_t* seconds,
                                int32_t* eighths, int32_t* countRead);

/* One message: its record index, its time, text (VEL_MESSAGE_TEXT_SIZE),
   number, entry kind and user (VEL_USER_SIZE). Returns 0 or 1. */
int32_t DllGetEventInfoVelEventFile(uint32_t handle, int32_t message, int32_t* recordIndex,
                                    int32_t* seconds, int32_t* eighths, char* text,
                                    int32_t* number, int32_t* entryKind, char* user);

/* 4 groups of 10 places. */
int32_t DllGetGroupNumVelEventFile(uint32_t handle, int32_t* groups, int32_t* channelsPerGroup);

/* A group's name (VEL_GROUP_NAME_SIZE) and used places; for a group the
   file does not keep, "GroupNN" and 0. */
int32_t DllGetGroupInfoVelEventFile(uint32_t handle, int32_t group, char* name,
                                    int32_t* channelCount);

/* One place of a group: the channel's table index, 1, its scale ends, zone
   ends, the two marks (shown, value), colour, display flag and log flag.
   An empty or unknown place writes channel -1 and nothing else. */
int32_t DllGetGroupChInfoVelEventFile(uint32_t handle, int32_t group, int32_t place,
                                      int32_t* channel, int32_t* one, double* scaleLow,
                                      double* scaleHigh, int16_t* zoneLow, int16_t* zoneHigh,
                                      int32_t* mark1Shown, int32_t* mark2Shown,
                                      double* mark1Value, double* mark2Value, int32_t* colour,
                                      int32_t* displayFlag, int32_t* logScale);

/* One alarm record: the channel's table index (-1 when unknown), level,
   type, and on and off each as record index (-1 for a stored 0) and time.
   Returns 0 or 1. */
int32_t DllGetAlarmInfoVelEventFile(uint32_t handle, int32_t alarm, int32_t* channel,
                                    int32_t* level, int32_t* type, int32_t* onIndex,
                                    int32_t* onSeconds, int32_t* onEighths, int32_t* offIndex,
                                    int32_t* offSeconds, int32_t* offEighths);

#ifdef __cplusplus
}
#endif

#endif
