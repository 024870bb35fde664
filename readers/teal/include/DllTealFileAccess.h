/* DllTealFileAccess: reads the containers of the Teal recorders: display
   files .vbd, event files .vbe and configuration files, with their
   signatures and operation log. */
#ifndef DLL_TEAL_FILE_ACCESS_H
#define DLL_TEAL_FILE_ACCESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the reader. A status other than TEAL_STATUS_OK writes no output,
   except the count queries, which write 0 with TEAL_STATUS_NO_BLOCK. */
enum {
  TEAL_STATUS_OK = 0,
  TEAL_STATUS_NO_HANDLE = 1,     /* handle 0, closed or unknown; file without data block */
  TEAL_STATUS_UNKNOWN_FILE = 2,  /* not a container or not a data image of a known kind */
  TEAL_STATUS_NO_RECORD = 3,     /* no such record, entry or block part */
  TEAL_STATUS_NO_CHANNEL = 4,    /* no channels; channel index outside the table */
  TEAL_STATUS_BAD_YEAR = 5,      /* start year 38 to 79 */
  TEAL_STATUS_ALREADY_OPEN = 6,  /* the reader or container is already open */
  TEAL_STATUS_CANNOT_OPEN = 7,   /* the file cannot be opened or is no regular file */
  TEAL_STATUS_CANNOT_READ = 8,   /* a read fails, or a part lies past the end of the file */
  TEAL_STATUS_CANNOT_WRITE = 9,  /* a write fails */
  TEAL_STATUS_CANNOT_SEEK = 10,  /* the file position cannot be set */
  TEAL_STATUS_NO_BLOCK = 11,     /* the block the query needs is absent */
  TEAL_STATUS_CANNOT_CREATE = 13 /* the target and its numbered variants exist, or cannot be created */
};

/* Sizes of the text outputs, the terminating NUL included. */
#define TEAL_SERIAL_SIZE 17
#define TEAL_HEADER_TEXT_SIZE 65
#define TEAL_FILE_MESSAGE_SIZE 33
#define TEAL_MODEL_SIZE 9
#define TEAL_CHANNEL_NAME_SIZE 7
#define TEAL_TAG_SIZE 17
#define TEAL_UNIT_SIZE 7
#define TEAL_BATCH_USER_SIZE 21
#define TEAL_BATCH_TEXT_SIZE 65
#define TEAL_BATCH_NAME_SIZE 33
#define TEAL_COMMENT_USER_SIZE 21
#define TEAL_COMMENT_SIZE 33
#define TEAL_MESSAGE_SIZE 33
#define TEAL_MESSAGE_USER_SIZE 21
#define TEAL_GROUP_NAME_SIZE 17
#define TEAL_ALARM_USER_SIZE 21
#define TEAL_SIGNIN_USER_SIZE 21
#define TEAL_SIGNIN_ID_SIZE 9
#define TEAL_SIGNIN_TEXT_SIZE 9
#define TEAL_SIGNER_SIZE 21
#define TEAL_SIGN_COMMENT_SIZE 33
#define TEAL_SIGN_TEXT_SIZE 33
#define TEAL_LOG_USER_SIZE 21
/* The log detail is 13 bytes as stored (after its conversions), no NUL. */
#define TEAL_LOG_DETAIL_SIZE 13

/* blockMask: 0x40000, plus 0x7000000 for kind "0" or 0x8000000 for kind "1",
   plus one bit per block type present. */
int32_t DllTealopenReadFile(const char* path, int32_t* blockMask, uint32_t* handle);
void DllTealcloseReadFile(uint32_t handle);
/* -1 none (also handle 0), 0 all CRC words match, 1 some mismatch. */
int32_t DllTealgetCrcStatus(uint32_t handle);
int32_t DllTealgetCnctInfo(uint32_t handle, char* serial, uint32_t* count60Marker, uint32_t* count64,
                           uint32_t* firstTime, int32_t* firstEighths, uint32_t* lastTime, int32_t* lastEighths,
                           int32_t* blockMask, int32_t* byte72, int32_t* startReason, int32_t* stopReason,
                           uint32_t* infoWord16, uint32_t* infoWord28, uint32_t* word192, int32_t* word10,
                           int32_t* saveType);
int32_t DllTealgetBasicInfo(uint32_t handle, char* serial, char* headerText, int32_t* measuredChannels,
                            int32_t* mathChannels, int32_t* recordsKept, uint32_t* count60, uint32_t* count64,
                            uint32_t* totalSamples, uint32_t* word10, char* fileMessage, int32_t* byte72,
                            int32_t* startReason, int32_t* stopReason, int32_t* tagsUsed, uint32_t* intervalSeconds,
                            int32_t* intervalEighths, int32_t* samplesBefore, uint32_t* startTime,
                            int32_t* startEighths, int32_t* constant4, int32_t* alarmCount, int32_t* messageCount,
                            int32_t* batchTextsPresent, int32_t* batchExists, int32_t* eventCount,
                            int32_t* controlModeCount, int32_t* groupCount, int32_t* membersPerGroup,
                            int32_t* loopCount, int32_t* byte185, uint32_t* periodSeconds, int32_t* constant0,
                            char* model, int32_t* crcStatus, uint32_t* word88, int32_t* signedFlag);
int32_t DllTealgetChDataInfo(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2, char* name, char* tag,
                             char* unit, int32_t* decimals);
int32_t DllTealgetChDataInfo2(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2, char* name, char* tag,
                              char* unit, int32_t* decimals, double* minimum, double* maximum, uint32_t* colour,
                              int32_t* logScale, int32_t* scaleType, int32_t* exponentLow, int32_t* exponentHigh,
                              int32_t* byte45);
int32_t DllTealgetBatchInfo(uint32_t handle, int32_t* startKind, char* startUser, int32_t* stopKind, char* stopUser,
                            int32_t* textsPresent, char* text1, char* text2, char* text3, char* batchName,
                            int32_t* batchNumber, int32_t* commentCount);
int32_t DllTealgetBatchComment(uint32_t handle, int32_t comment, char* user, uint32_t* time, int32_t* eighths,
                               char* text);
int32_t DllTealgetChAlarmInfo(uint32_t handle, int32_t channel, int32_t* anyAlarm, int32_t* alarmTypes);
int32_t DllTealgetMessageInfo(uint32_t handle, int32_t index, int32_t* dataIndex, uint32_t* time, int32_t* eighths,
                              char* text, int32_t* attributeA, int32_t* attributeB, int32_t* attributeC, char* user);
int32_t DllTealgetGroupInfo(uint32_t handle, int32_t group, char* name, int32_t* memberCount);
int32_t DllTealgetGroupChInfo(uint32_t handle, int32_t group, int32_t member, int32_t* channelIndex, int32_t* found,
                              double* minimum, double* maximum, int32_t* spanLow, int32_t* spanHigh,
                              int32_t* markAShown, int32_t* markBShown, double* markA, double* markB,
                              uint32_t* colour, int32_t* colourFlag, int32_t* logScale);
int32_t DllTealgetAlarmInfo(uint32_t handle, int32_t index, int32_t* channelIndex, int32_t* level, int32_t* type,
                            int32_t* onIndex, uint32_t* onTime, int32_t* onEighths, int32_t* offIndex,
                            uint32_t* offTime, int32_t* offEighths, int32_t* longForm, int32_t* ackIndex,
                            char* ackUser, int32_t* ackSource, uint32_t* ackTime, int32_t* ackEighths);
/* values: count 16-bit entries, or count 32-bit entries for a channel of data
   type 6. Both names are one function. */
int32_t DllTealgetMeasData(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time,
                           int32_t* eighths, void* values, int32_t* written);
int32_t DllTealgetMathData(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time,
                           int32_t* eighths, void* values, int32_t* written);
int32_t DllTealgetAlarm(uint32_t handle, int32_t channel, int32_t first, int32_t count, uint8_t* bits,
                        int32_t* written);
int32_t DllTealgetTimes(uint32_t handle, int32_t first, int32_t count, uint32_t* seconds, int32_t* eighths,
                        int32_t* written);
void DllTealtoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                       int32_t* second);
int32_t DllTealgetSigninInf(uint32_t handle, int32_t* count, int32_t* byte2);
int32_t DllTealgetEachSigninInf(uint32_t handle, int32_t index, int32_t* inUse, int32_t* byte1, char* userName,
                                char* userId, int32_t* userState, char* entryText);
int32_t DllTealgetSigninSts(uint32_t handle, int32_t* count);
/* status: -1 not signed, 0 pass, 1 fail. */
int32_t DllTealgetEachSigninSts(uint32_t handle, int32_t index, int32_t* status, char* signer, char* comment,
                                uint32_t* time, int32_t* eighths, char* text);
int32_t DllTealgetOpeLogInf(uint32_t handle, uint32_t* count);
/* word44 and detail are left untouched for a log of 44-byte entries. */
int32_t DllTealgetEachOpeLoginf(uint32_t handle, int32_t index, uint32_t* time, int32_t* eighths, uint32_t* sequence,
                                uint32_t* word12, uint32_t* word16, int32_t* inputType, int32_t* actionCode,
                                char* user, uint32_t* word44, char* detail);

#ifdef __cplusplus
}
#endif

#endif
