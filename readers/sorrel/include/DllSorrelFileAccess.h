/* DllSorrelFileAccess: reads Sorrel recorder files, the fixed-layout display
   (.vad) and event (.vae) files and the typed-block files (.vsd, .vse). */
#ifndef DLL_SORREL_FILE_ACCESS_H
#define DLL_SORREL_FILE_ACCESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. 1: caller mistake or no file; 2: not this format or not offered
   by this kind of file; 3: the item asked for is absent or out of range;
   8: the file could not be read (only that call fails). */
enum {
  SORREL_STATUS_OK = 0,
  SORREL_STATUS_NO_FILE = 1,          /* null, closed or foreign handle; index outside 0-7 or 0-2 */
  SORREL_STATUS_NOT_SUPPORTED = 2,    /* not this format, a section above its version, or not offered */
  SORREL_STATUS_NOT_FOUND = 3,        /* index, position or count out of range; item absent */
  SORREL_STATUS_FILE_EXCEPTION = 5,   /* block files: read or write failure */
  SORREL_STATUS_ALREADY_OPEN = 6,     /* block files: the reader already holds a file */
  SORREL_STATUS_CANNOT_OPEN = 7,      /* unknown extension, null path, file cannot be opened */
  SORREL_STATUS_READ_ERROR = 8,       /* short read: the file ends inside what was asked for */
  SORREL_STATUS_NOT_HELD = 11,        /* block files: no file held, or not in edit mode */
  SORREL_STATUS_LOGIN_USER_INDEX = 14,
  SORREL_STATUS_LOG_INDEX = 15,
  SORREL_STATUS_SIGNATURE_INDEX = 17,
  SORREL_STATUS_ALREADY_SIGNED = 18,
  SORREL_STATUS_BLOCK6_INDEX = 19
};

/* Sizes of the text outputs: the width of the text's field in the file.
   Exactly this many bytes are written, zero-padded; a text that fills its
   field has no terminating NUL (pass a buffer one byte larger, zero-filled,
   to always get one). */
#define SORREL_SERIAL_SIZE 24
#define SORREL_MODEL_SIZE 16          /* model name, always terminated */
#define SORREL_FILE_MESSAGE_SIZE 72
#define SORREL_USER_SIZE 24           /* batch start/stop user, comment and message user */
#define SORREL_BATCH_NAME_SIZE 40
#define SORREL_DESCRIPTION_TITLE_SIZE 24
#define SORREL_DESCRIPTION_TEXT_SIZE 32
#define SORREL_COMMENT_TEXT_SIZE 56
#define SORREL_MESSAGE_TEXT_SIZE 40
#define SORREL_GROUP_NAME_SIZE 24
#define SORREL_CHANNEL_ID_SIZE 12     /* "CH%03d" of the channel number, always terminated */
#define SORREL_TAG_SIZE 24            /* channel tag of the channel table */
#define SORREL_UNIT_SIZE 8
#define SORREL_TAG_LIST_TEXT_SIZE 25  /* GetTag and GetTagNo */
#define SORREL_HOST_NAME_SIZE 33
#define SORREL_LOGIN_TEXT1_SIZE 24
#define SORREL_LOGIN_TEXT2_SIZE 16
#define SORREL_LOGIN_TEXT3_SIZE 24
#define SORREL_SIGNATURE_TEXT1_SIZE 24
#define SORREL_SIGNATURE_TEXT2_SIZE 40
#define SORREL_LOG_TEXT_SIZE 24
#define SORREL_LOG_VALUE_TEXT_SIZE 24
#define SORREL_SUB_LOG_TEXT_SIZE 64

/* Value type of a channel whose samples are neither 2 nor 4 bytes wide: the
   library hands out no values for it. */
#define SORREL_VALUE_TYPE_NONE (-1)

/* Times are pairs: seconds since 1970 and milliseconds 0 to 999. A 64-bit
   sample number is two int32_t words, low word first. Every query returns 1
   for a null, closed or foreign handle, without writing. A query that
   fails writes none of its outputs. */

/* Opens a file chosen by its extension (any case): .vad/.vae fixed layout,
   .vsd/.vse block layout. Returns 0, 2, 7 or 8; *handle is 0 on failure.
   With a null handle pointer the file is checked and closed again. */
int32_t DllSorrelOpenReadFile(const char* path, uint32_t* handle);

/* Closes *handle and sets it to 0; does nothing for 0. */
void DllSorrelCloseFile(uint32_t* handle);

/* Serial (SORREL_SERIAL_SIZE), first and last sample numbers, start and end
   times, device code, common words at 60, start and dividing condition,
   four words of the common record at 24 to 39, word at 40. */
int32_t DllSorrelGetCnctInfo(uint32_t handle, char* serial, int32_t* firstSample, int32_t* lastSample,
                             int32_t* startSeconds, int32_t* startMs, int32_t* endSeconds, int32_t* endMs,
                             int32_t* deviceCode, int32_t* word60, int32_t* startCondition,
                             int32_t* dividingCondition, int32_t* words24, int32_t* word40);

/* Model (SORREL_MODEL_SIZE), common fields at 54 and 56, a fourth value (1
   for fixed-layout files), fields at 66, file message
   (SORREL_FILE_MESSAGE_SIZE), field at 188, CRC flag (1 on any mismatch). */
int32_t DllSorrelGetCommonInfo(uint32_t handle, char* model, int32_t* field54, int32_t* word56,
                               int32_t* fourth, int32_t* field66, char* fileMessage, int32_t* field188,
                               int32_t* crcFlag);

/* Trigger position and time, interval in ms, data count, alarm-state count,
   alarm record count, 4. */
int32_t DllSorrelGetSampleDataInfo(uint32_t handle, int32_t* triggerPosition, int32_t* triggerSeconds,
                                   int32_t* triggerMs, int32_t* intervalMs, int32_t* dataCount,
                                   int32_t* alarmStateCount, int32_t* alarmCount, int32_t* four);

/* Batch start and stop kind, users (SORREL_USER_SIZE), present flag 0 or 1. */
int32_t DllSorrelGetBatchInfo(uint32_t handle, int32_t* startKind, int32_t* stopKind, char* startUser,
                              char* stopUser, int32_t* present);

/* Batch name (SORREL_BATCH_NAME_SIZE), number, field at 66. */
int32_t DllSorrelGetBatchNames(uint32_t handle, char* name, int32_t* number, int32_t* field66);

/* Description title and text (SORREL_DESCRIPTION_*_SIZE); 1 for an index
   without a description. */
int32_t DllSorrelGetBatchDescription(uint32_t handle, int32_t index, char* title, char* text);

/* Comment 0 to 2: time, user (SORREL_USER_SIZE), text (SORREL_COMMENT_TEXT_SIZE). */
int32_t DllSorrelGetBatchComment(uint32_t handle, int32_t index, int32_t* seconds, int32_t* ms, char* user,
                                 char* text);

int32_t DllSorrelGetMessageNum(uint32_t handle, int32_t* count);

/* Position, user (SORREL_USER_SIZE), number, text (SORREL_MESSAGE_TEXT_SIZE),
   entry kind, group mask (two words; -1 -1 for every group), then two time
   pairs: fixed files the sample time first, block files the stored time
   first. 3 for an index out of range. */
int32_t DllSorrelGetMessage(uint32_t handle, int32_t index, int32_t* position, char* user, int32_t* number,
                            char* text, int32_t* entryKind, int32_t* groupMask, int32_t* seconds1,
                            int32_t* ms1, int32_t* seconds2, int32_t* ms2);

int32_t DllSorrelGetGroupNumInfo(uint32_t handle, int32_t* groups, int32_t* slotsPerGroup);

/* Group name (SORREL_GROUP_NAME_SIZE) and used slots, only when valid; group
   number; valid 0 or 1. */
int32_t DllSorrelGetGroupInfo(uint32_t handle, int32_t index, char* name, int32_t* channelCount,
                              int32_t* groupNumber, int32_t* valid);

/* One group slot (0 to 15): channel index (-1 and nothing else for an empty
   or unknown slot), 1, scale ends, raw span ends, the first two marks
   (shown, scaled value), colour, display flag, log flag. */
int32_t DllSorrelGetGroupChInfo(uint32_t handle, int32_t group, int32_t slot, int32_t* channel, int32_t* one,
                                double* scaleLow, double* scaleHigh, int32_t* rawLow, int32_t* rawHigh,
                                int32_t* mark1Shown, int32_t* mark2Shown, double* mark1Value,
                                double* mark2Value, int32_t* colour, int32_t* displayFlag, int32_t* logFlag);

int32_t DllSorrelGetChannelNumInfo(uint32_t handle, int32_t* total, int32_t* measured, int32_t* math,
                                   int32_t* external);

/* One channel: kind (0 measured, 1 math, 2 external), value type (0
   16-bit samples, SORREL_VALUE_TYPE_NONE none, else 32-bit), identifier (SORREL_CHANNEL_ID_SIZE), tag (SORREL_TAG_SIZE), unit
   (SORREL_UNIT_SIZE), decimals, scale ends, colour, log flag, scale kind,
   log exponents. */
int32_t DllSorrelGetChannelInfo(uint32_t handle, int32_t index, int32_t* kind, int32_t* valueType,
                                char* identifier, char* tag, char* unit, int32_t* decimals, double* scaleLow,
                                double* scaleHigh, int32_t* colour, int32_t* logFlag, int32_t* scaleKind,
                                int32_t* logLow, int32_t* logHigh);

/* One byte per sample from position first: bit k set while alarm level k+1
   is active. 3 when the positions leave the data. */
int32_t DllSorrelGetAlarmData(uint32_t handle, int32_t channel, int32_t first, int32_t count, uint8_t* bits);

/* One alarm record: channel index (-1 for every channel), position, time,
   level bit, alarm type, status (1 on, 2 off, 3 acknowledged). */
int32_t DllSorrelGetAlarmEventData(uint32_t handle, int32_t index, int32_t* channel, int32_t* position,
                                   int32_t* seconds, int32_t* ms, int32_t* levelBit, int32_t* alarmType,
                                   int32_t* alarmStatus);

/* Values of one channel from position first, count x the channel's width
   (2 or 4 bytes), and the time of the first. Value index 0 or 1 in display
   files. 3 for anything outside the data; count 0 reads nothing. A channel
   of any other width reads with 0 and leaves the buffer as it was. Both
   names are one function. */
int32_t DllSorrelGetShortData(uint32_t handle, int32_t channel, int32_t first, int32_t valueIndex,
                              int32_t count, void* buffer, int32_t* firstSeconds, int32_t* firstMs);
int32_t DllSorrelGetLongData(uint32_t handle, int32_t channel, int32_t first, int32_t valueIndex,
                             int32_t count, void* buffer, int32_t* firstSeconds, int32_t* firstMs);

/* Local calendar parts of a time; every output may be null; 0s for a
   time that cannot be split. */
void DllSorreltoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                         int32_t* minute, int32_t* second);

/* Host name (SORREL_HOST_NAME_SIZE); 3 without one. */
int32_t DllSorrelGetHostName(uint32_t handle, char* name);

/* The channel's text of the tag-number or tag list (SORREL_TAG_LIST_TEXT_SIZE); 3 without one. */
int32_t DllSorrelGetTagNo(uint32_t handle, int32_t channel, char* text);
int32_t DllSorrelGetTag(uint32_t handle, int32_t channel, char* text);

/* Counts and flags returned as the value; 0 for a null handle. */
int32_t DllSorrelGetBatchDescriptionNum(uint32_t handle);
int32_t DllSorrelGetTagNoExFlag(uint32_t handle);
int32_t DllSorrelGetTagExFlag(uint32_t handle);

/* Colour of alarm level 0 to 3 (low 24 bits); 3 without one. */
int32_t DllSorrelGetAlarmLevelColor(uint32_t handle, int32_t level, int32_t* colour);

/* Block files only; 2 for fixed-layout files. */
int32_t DllSorrelGetLoginUserNum(uint32_t handle, int32_t* count);
int32_t DllSorrelGetLoginUserInfo(uint32_t handle, int32_t index, int32_t* word0, int32_t* word4, char* text1,
                                  char* text2, char* text3, int32_t* word72, int32_t* enabled, int32_t* word80);
int32_t DllSorrelGetSignatureNum(uint32_t handle, int32_t* count);
int32_t DllSorrelGetSignatureInfo(uint32_t handle, int32_t index, int32_t* state, char* text1, char* text2,
                                  int32_t* seconds, int32_t* ms);
int32_t DllSorrelGetLogNum(uint32_t handle, int32_t* count);
/* Log entry: first word, time, second word, code, text (SORREL_LOG_TEXT_SIZE);
   the optional value1, value2 and valueText (SORREL_LOG_VALUE_TEXT_SIZE) may
   be null; then the number of sub-entries. */
int32_t DllSorrelGetLogInfo(uint32_t handle, int32_t index, int32_t* word8, int32_t* seconds, int32_t* ms,
                            int32_t* word28, int32_t* code, char* text, int32_t* value1, int32_t* value2,
                            char* valueText, int32_t* subCount);
int32_t DllSorrelGetSubLogInfo(uint32_t handle, int32_t logIndex, int32_t subIndex, int32_t* value,
                               char* data);
int32_t DllSorrelGetProcessType(uint32_t handle, int32_t* processType);

#ifdef __cplusplus
}
#endif

#endif
