/* DllLumoFileAccess: reads the data files of the Lumo controller-recorders
   and of the Vel100P and Vel200P recorders (display files .lds, event files
   .lev). */
#ifndef DLL_LUMO_FILE_ACCESS_H
#define DLL_LUMO_FILE_ACCESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the reader. A status other than LUMO_STATUS_OK writes no output. */
enum {
  LUMO_STATUS_OK = 0,
  LUMO_STATUS_NO_HANDLE = 1,     /* handle 0, closed or unknown */
  LUMO_STATUS_UNKNOWN_FILE = 2,  /* not a data image of a known kind, model, version or file kind, or damaged */
  LUMO_STATUS_NO_RECORD = 3,     /* Lumo model without records; block absent or index outside it */
  LUMO_STATUS_NO_CHANNEL = 4,    /* no channels; channel index outside the table */
  LUMO_STATUS_BAD_YEAR = 5,      /* start year 38 to 79 */
  LUMO_STATUS_CANNOT_OPEN = 7,   /* the file cannot be opened or is no regular file */
  LUMO_STATUS_CANNOT_READ = 8    /* the file cannot be read */
};

/* Sizes of the text outputs, the terminating NUL included. */
#define LUMO_SERIAL_SIZE 17
#define LUMO_HEADER_TEXT_SIZE 65
#define LUMO_MESSAGE_SIZE 33 /* file message and message texts */
#define LUMO_MODEL_SIZE 9
#define LUMO_CHANNEL_NAME_SIZE 7
#define LUMO_TAG_SIZE 17
#define LUMO_UNIT_SIZE 7
#define LUMO_USER_SIZE 21
#define LUMO_BATCH_TEXT_SIZE 65
#define LUMO_BATCH_NAME_SIZE 33
#define LUMO_COMMENT_SIZE 33
#define LUMO_GROUP_NAME_SIZE 17
#define LUMO_LOOP_TEXT_SIZE 9

int32_t DllLumoopenReadFile(const char* path, uint32_t* handle);
void DllLumocloseReadFile(uint32_t handle);
int32_t DllLumogetCnctInfo(uint32_t handle, char* serial, uint32_t* count60Marker, uint32_t* count64,
                           uint32_t* firstTime, int32_t* firstEighths, uint32_t* lastTime, int32_t* lastEighths,
                           int32_t* typeWord, int32_t* byte72, int32_t* startReason, int32_t* stopReason);
int32_t DllLumogetBasicInfo(uint32_t handle, char* serial, char* headerText, int32_t* measuredChannels,
                            int32_t* mathChannels, int32_t* recordsKept, uint32_t* count60, uint32_t* count64,
                            uint32_t* totalSamples, int32_t* word10, char* fileMessage, int32_t* byte72,
                            int32_t* startReason, int32_t* stopReason, int32_t* tagsUsed, uint32_t* intervalSeconds,
                            int32_t* intervalEighths, int32_t* samplesBefore, uint32_t* startTime,
                            int32_t* startEighths, int32_t* constant4, int32_t* alarmCount, int32_t* messageCount,
                            int32_t* batchTextsPresent, int32_t* batchExists, int32_t* eventCount,
                            int32_t* controlModeCount, int32_t* groupCount, int32_t* membersPerGroup,
                            int32_t* loopCount, int32_t* byte185, uint32_t* periodSeconds, int32_t* constant0,
                            char* model, int32_t* crcStatus, int32_t* controlChannels, int32_t* externalChannels);
int32_t DllLumogetChDataInfo(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2, char* name, char* tag,
                             char* unit, int32_t* decimals);
int32_t DllLumogetChDataInfo2(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2, char* name, char* tag,
                              char* unit, int32_t* decimals, double* minimum, double* maximum, uint32_t* colour,
                              int32_t* logScale, int32_t* scaleType, int32_t* exponentLow, int32_t* exponentHigh);
int32_t DllLumogetBatchInfo(uint32_t handle, int32_t* startKind, char* startUser, int32_t* stopKind, char* stopUser,
                            int32_t* textsPresent, char* text1, char* text2, char* text3, char* batchName,
                            int32_t* batchNumber, int32_t* commentCount);
int32_t DllLumogetBatchComment(uint32_t handle, int32_t comment, char* user, uint32_t* time, int32_t* eighths,
                               char* text);
int32_t DllLumogetChAlarmInfo(uint32_t handle, int32_t channel, int32_t* anyAlarm, int32_t* alarmTypes);
int32_t DllLumogetMessageInfo(uint32_t handle, int32_t index, int32_t* dataIndex, uint32_t* time, int32_t* eighths,
                              char* text, int32_t* attributeA, int32_t* attributeB, int32_t* attributeC, char* user);
int32_t DllLumogetGroupInfo(uint32_t handle, int32_t group, char* name, int32_t* memberCount);
int32_t DllLumogetGroupChInfo(uint32_t handle, int32_t group, int32_t member, int32_t* channelIndex, int32_t* found,
                              double* minimum, double* maximum, int32_t* spanLow, int32_t* spanHigh,
                              int32_t* markAShown, int32_t* markBShown, double* markA, double* markB,
                              uint32_t* colour, int32_t* colourFlag, int32_t* logScale);
int32_t DllLumogetAlarmInfo(uint32_t handle, int32_t index, int32_t* channelIndex, int32_t* level, int32_t* type,
                            int32_t* onIndex, uint32_t* onTime, int32_t* onEighths, int32_t* offIndex,
                            uint32_t* offTime, int32_t* offEighths, int32_t* longForm, int32_t* ackIndex,
                            char* ackUser, int32_t* ackSource, uint32_t* ackTime, int32_t* ackEighths);
/* values: count 16-bit entries, or count 32-bit entries for a channel of data type 6. */
int32_t DllLumogetMeasData(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time,
                           int32_t* eighths, void* values, int32_t* written);
int32_t DllLumogetMathData(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time,
                           int32_t* eighths, void* values, int32_t* written);
int32_t DllLumogetAlarm(uint32_t handle, int32_t channel, int32_t first, int32_t count, uint8_t* bits,
                        int32_t* written);
int32_t DllLumogetTimes(uint32_t handle, int32_t first, int32_t count, uint32_t* seconds, int32_t* eighths,
                        int32_t* written);
int32_t DllLumogetTPVEventInfo(uint32_t handle, int32_t index, int32_t* number, int32_t* byte2, int32_t* byte3,
                               int32_t* byte4, int32_t* onIndex, uint32_t* onTime, int32_t* onEighths,
                               int32_t* offIndex, uint32_t* offTime, int32_t* offEighths);
/* values: the 14 ints in order (word 0, word 2, mode bytes 4 to 14, data index) as separate outputs. */
int32_t DllLumogetCtrlModeInfo(uint32_t handle, int32_t index, int32_t* word0, int32_t* word2, int32_t* mode4,
                               int32_t* mode5, int32_t* mode6, int32_t* mode7, int32_t* mode8, int32_t* mode9,
                               int32_t* mode10, int32_t* mode11, int32_t* mode12, int32_t* mode13, int32_t* mode14,
                               int32_t* dataIndex, uint32_t* time, int32_t* eighths);
int32_t DllLumogetLoopInfo(uint32_t handle, int32_t index, int32_t* word, int32_t* byte, char* first, char* second);
void DllLumotoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                       int32_t* second);

#ifdef __cplusplus
}
#endif

#endif
