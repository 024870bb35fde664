/* DllVelExtFileAccess: reads Vel display and event files of the
   extended-channel layout (format byte 0x80: up to 270 channel numbers,
   external channels 100 to 269, up to 23 display groups). Its caller is
   the Vel front library. */
#ifndef DLL_VEL_EXT_FILE_ACCESS_H
#define DLL_VEL_EXT_FILE_ACCESS_H

#include <stdint.h>

#include "readers/vel/include/DllVelCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The functions of DllVelEventDisplayFile32.h, with these differences:
   - the test accepts format byte 0x80 only and writes 64 or 65;
   - the connection query by path reads every format byte with this
     layout and reports 48 or 49 for 0x80 files, 64 or 65 for the others;
   - the information query writes the external channel count last;
   - channel names run up to CH270; groups 0 to 22 from the group records
     (23 groups of 10 places), an unused one "GroupNN" with count 0. */

int32_t DllIsVelExtChEventDisplayFile(const char* path, int16_t* type);
/* This works from a path and needs no handle. Unlike the type test, it accepts format bytes other
   than 0x80 and tells them apart through *type: 48 or 49 for 0x80, 64 or 65 for any other. */
int32_t DllGetConnectInfoVelExtChEventDisplayFile(const char* path, char* serial,
                                                  int32_t* wrapCount, int32_t* word64,
                                                  int32_t* firstSeconds, int32_t* firstEighths,
                                                  int32_t* lastSeconds, int32_t* lastEighths,
                                                  int32_t* type, int32_t* timeChange,
                                                  int32_t* startCondition,
                                                  int32_t* divideCondition);
/* The handle written to *handle is what every query below takes, until the close call ends it. */
int32_t DllReadOpenVelExtChEventFile(const char* path, uint32_t* handle);
/* Queries on a handle must come between the open call and this one. */
int32_t DllReadCloseVelExtChEventFile(uint32_t handle);
/* Gives the same outputs as the path query, but for an open file. The front library's comment says
   the type written here is 48 or 49. */
int32_t DllGetCnctInfoHandleVelExtChEventDisplayFile(uint32_t handle, char* serial,
                                                     int32_t* wrapCount, int32_t* word64,
                                                     int32_t* firstSeconds, int32_t* firstEighths,
                                                     int32_t* lastSeconds, int32_t* lastEighths,
                                                     int32_t* type, int32_t* timeChange,
                                                     int32_t* startCondition,
                                                     int32_t* divideCondition);
/* The external channel count is written last. The front library passes it on as its 16th output
   and gives -1 in its place for a standard file. */
int32_t DllGetInfoVelExtChEventFile(uint32_t handle, int32_t* measuringChannels,
                                    int32_t* mathChannels, int32_t* records, int32_t* one,
                                    int32_t* intervalSeconds, int32_t* intervalEighths,
                                    int32_t* triggerPosition, int32_t* triggerSeconds,
                                    int32_t* triggerEighths, int32_t* alarmsPresent, int32_t* four,
                                    int32_t* messageCount, char* model, int32_t* crcStatus,
                                    int32_t* alarmCount, int32_t* externalChannels);
/* This has no type output; the front library's version writes the type code after calling it. */
int32_t DllGetInfo2VelExtChEventFile(uint32_t handle, char* serial, int32_t* word60,
                                     int32_t* word64, int32_t* totalWritten, int16_t* word10,
                                     char* fileMessage, int32_t* timeChange,
                                     int32_t* startCondition, int32_t* divideCondition,
                                     int32_t* batchPresent, int32_t* startedBy, char* startUser,
                                     int32_t* stoppedBy, char* stopUser,
                                     int32_t* batchTextsPresent, char* application,
                                     char* supervisor, char* manager, char* batchName,
                                     int16_t* batchNumber, char* commentUser,
                                     int32_t* commentSeconds, int32_t* commentEighths,
                                     char* comment1, char* comment2, char* comment3,
                                     int32_t* tagsUsed, int32_t* handedCode, int32_t* secondInterval,
                                     int32_t* zero);
/* Channel numbers in this layout reach 270, and 100 to 269 are external, so channel names run up
   to CH270. */
int32_t DllGetChDataInfoVelExtChEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                          int32_t* isMath2, char* name, char* tag, char* spare,
                                          char* unit, int32_t* decimals);
/* Adds scale, colour and log-scale outputs to the channel query above. */
int32_t DllGetChDataInfo2VelExtChEventFile(uint32_t handle, int32_t channel, int32_t* isMath,
                                           int32_t* isMath2, char* name, char* tag, char* spare,
                                           char* unit, int32_t* decimals, double* scaleLow,
                                           double* scaleHigh, int32_t* colour, int32_t* logScale,
                                           int32_t* scaleType, int32_t* logLow, int32_t* logHigh);
/* Reads a channel's alarm settings into the types and values arrays. */
int32_t DllGetChAlarmInfoVelExtChEventFile(uint32_t handle, int32_t channel, int32_t* hasAlarms,
                                           int32_t* types, int32_t* zero, double* values);
/* The start index and record count of a block locate its records among all records of the file. */
int32_t DllGetBlockInfoVelExtChEventFile(uint32_t handle, int32_t block, int32_t* firstSeconds,
                                         int32_t* firstEighths, int32_t* startIndex,
                                         int32_t* blockSize, int32_t* records);
/* The front library describes the values as int16_t, or int32_t for a math channel of kind 6, so
   the buffer must fit the wider form for such a channel. */
int32_t DllGetDataVelExtChEventFile(uint32_t handle, int32_t channel, int32_t start, int32_t count,
                                    int32_t* firstSeconds, int32_t* firstEighths, void* values,
                                    int32_t* countRead);
/* Display files are read by column rather than by channel, with the same value forms. */
int32_t DllGetDataVelExtChDisplayFile(uint32_t handle, int32_t column, int32_t start,
                                      int32_t count, int32_t* firstSeconds, int32_t* firstEighths,
                                      void* values, int32_t* countRead);
/* Alarm states come back as bytes of bits for count records from start. */
int32_t DllGetAlarmVelExtChEventFile(uint32_t handle, int32_t channel, int32_t start,
                                     int32_t count, uint8_t* bits, int32_t* countRead);
/* The seconds are of the form the front library's DllVeltoDateTime splits, seconds since 1970,
   with eighths as a separate output. */
int32_t DllGetTimeVelExtChEventFile(uint32_t handle, int32_t index, int32_t* seconds,
                                    int32_t* eighths);
/* Reads the times of up to count records from start; *countRead tells how many were filled. */
int32_t DllGetTimesVelExtChEventFile(uint32_t handle, int32_t start, int32_t count,
                                     int32_t* seconds, int32_t* eighths, int32_t* countRead);
/* Each event message gives the record it belongs to, its time, text, number, entry kind and user. */
int32_t DllGetEventInfoVelExtChEventFile(uint32_t handle, int32_t message, int32_t* recordIndex,
                                         int32_t* seconds, int32_t* eighths, char* text,
                                         int32_t* number, int32_t* entryKind, char* user);
/* This layout reports 23 groups of 10 places. */
int32_t DllGetGroupNumVelExtChEventFile(uint32_t handle, int32_t* groups,
                                        int32_t* channelsPerGroup);
/* Groups run from 0 to 22 and are read from the group records. An unused group is named GroupNN
   with a channel count of 0. */
int32_t DllGetGroupInfoVelExtChEventFile(uint32_t handle, int32_t group, char* name,
                                         int32_t* channelCount);
/* The place runs over the 10 places of the group and gives the channel there with its display
   settings. */
int32_t DllGetGroupChInfoVelExtChEventFile(uint32_t handle, int32_t group, int32_t place,
                                           int32_t* channel, int32_t* one, double* scaleLow,
                                           double* scaleHigh, int16_t* zoneLow, int16_t* zoneHigh,
                                           int32_t* mark1Shown, int32_t* mark2Shown,
                                           double* mark1Value, double* mark2Value, int32_t* colour,
                                           int32_t* displayFlag, int32_t* logScale);
/* Each alarm record gives its channel, level and type, with the record index and time at which it
   came on and went off. */
int32_t DllGetAlarmInfoVelExtChEventFile(uint32_t handle, int32_t alarm, int32_t* channel,
                                         int32_t* level, int32_t* type, int32_t* onIndex,
                                         int32_t* onSeconds, int32_t* onEighths, int32_t* offIndex,
                                         int32_t* offSeconds, int32_t* offEighths);

#ifdef __cplusplus
}
#endif

#endif
