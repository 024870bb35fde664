/* DllQNFileAccess: reads QN data files (.qnd, .qns) of QN data acquisition units. */
#ifndef DLL_QN_FILE_ACCESS_H
#define DLL_QN_FILE_ACCESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the reader. Negative: caller mistake; 2: damaged or truncated file. */
enum {
  QN_STATUS_OK = 0,
  QN_STATUS_CANNOT_OPEN = 1,     /* file cannot be opened, or no handle is free */
  QN_STATUS_READ_ERROR = 2,      /* read past the file or a damaged structure; the file stays open */
  QN_STATUS_TABLE_ABSENT = 3,    /* the table asked for has no records */
  QN_STATUS_BAD_MAGIC = 4,       /* not "QN", or byte 2 not 0 */
  QN_STATUS_WRITE_ERROR = 5,     /* class interface: a write failed */
  QN_STATUS_VERSION = 13,        /* version above QN_MAX_VERSION */
  QN_STATUS_FILE_TYPE = 14,      /* not a data file */
  QN_STATUS_ALARMS_FULL = 18,    /* class interface: an alarm occurrence did not fit */
  QN_STATUS_BAD_ARGUMENT = -1    /* no such handle, index or count out of range */
};

#define QN_MAX_VERSION 0x01020100

/* Published sizes of the text outputs. The channel texts, the group name
   and the mark message are fixed-width fields: exactly this many bytes are
   written, zero-padded, and a text that fills its field has no terminating
   NUL (pass a buffer one byte larger, zero-filled, to always get one). The
   serial text is terminated within its size. */
#define QN_TAG_TEXT_SIZE 16
#define QN_NAME_TEXT_SIZE 32
#define QN_UNIT_TEXT_SIZE 8
#define QN_GROUP_NAME_SIZE 32
#define QN_MARK_TEXT_SIZE 16
#define QN_SERIAL_TEXT_SIZE 12
/* Byte outputs (not texts): the file and reference file identifiers. */
#define QN_IDENTIFIER_SIZE 16

/* An 8-byte value handed out as "two words" is one pointer to two 32-bit
   words in host order: [0] the low half, [1] the high half. */

/* Opens a QN data file and stores a handle (0 on failure). Returns 0, or 1, 2,
   4, 13, 14. With a null handle pointer the file is checked and closed again. */
int32_t DllQNOpenReadFile(const char* path, uint32_t* handle);

/* Closes the file of *handle and sets *handle to 0; does nothing for 0. */
void DllQNCloseReadFile(uint32_t* handle);

/* Header fields and table counts; any output may be null (skipped).
   Identifiers receive QN_IDENTIFIER_SIZE bytes. Returns 0, or -1. */
int32_t DllQNGetFileHeader(uint32_t handle, uint16_t* fileType, uint16_t* fileStatus,
                           uint32_t* timeZoneWord0, uint32_t* timeZoneWord1,
                           uint32_t* timeCorrection, uint32_t* creator,
                           uint8_t* fileIdentifier, int64_t* value48, uint32_t* startReason,
                           uint32_t* stopReason, int64_t* value64, int64_t* pcTimeLimit,
                           int32_t* startSeconds, int32_t* startMilliseconds,
                           int32_t* endSeconds, int32_t* endMilliseconds, uint32_t* flagWord,
                           uint32_t* commentLength, uint32_t* channelCount,
                           uint32_t* alarmSettingsPerChannel, uint32_t* groupCount,
                           uint32_t* channelsPerGroup, uint32_t* markCount,
                           uint8_t* referenceFileIdentifier, uint32_t* referenceFileCount,
                           uint32_t* unitCount);

/* Copies exactly `length` bytes: the comment's first bytes (at most its
   stored length, see the header's comment length), zeros for the rest; no
   terminating NUL is added. Returns 0, also for an unknown handle. */
int32_t DllQNGetFileComment(uint32_t handle, int32_t length, char* buffer);

/* The group's name field as stored (QN_GROUP_NAME_SIZE bytes).
   Returns 0, 3 (no groups) or -1. */
int32_t DllQNGetFileGroupName(uint32_t handle, int32_t group, char* name);

/* One channel entry of a display group: the u32 fields at 0 to 20, the
   8-byte values at 24 and 32 (two words each), the u32 fields at 40 to 52,
   the 8-byte values at 56 and 64, the u32 at 72. Outputs may be null.
   Returns 0, 3 (no groups) or -1 (group or entry index out of range). */
int32_t DllQNGetFileGroupChInfo(uint32_t handle, int32_t group, int32_t entry, uint32_t* word0,
                                uint32_t* word4, uint32_t* word8, uint32_t* word12,
                                uint32_t* word16, uint32_t* word20, uint32_t* value24,
                                uint32_t* value32, uint32_t* word40, uint32_t* word44,
                                uint32_t* word48, uint32_t* word52, uint32_t* value56,
                                uint32_t* value64, uint32_t* word72);

/* A mark (slots of kind 0 are not marks and are not counted). Outputs may be
   null; the message is QN_MARK_TEXT_SIZE. Returns 0, 3 (no marks) or -1. */
int32_t DllQNGetFileMarkData(uint32_t handle, int32_t index, uint16_t* kind, uint16_t* word2,
                             uint32_t* word4, uint32_t* value8, char* message);

/* A reference file number. Returns 0, 3 (none) or -1. */
int32_t DllQNGetFileRefFileNo(uint32_t handle, int32_t index, int64_t* number);

/* A channel record. The value word's low byte is the value width (2 or 4),
   its bit 8 marks 4-byte floats. Unit index, FIFO index and position name
   the channel to the FIFO readers. Texts: QN_TAG_TEXT_SIZE, QN_NAME_TEXT_SIZE,
   QN_UNIT_TEXT_SIZE; scale values two words each. Outputs may be null.
   Returns 0, 3 (no channel table: every output zeroed) or -1. */
int32_t DllQNGetFileChannelInfo(uint32_t handle, int32_t channel, uint32_t* valueWord,
                                uint32_t* word4, char* tag, char* name, char* unit,
                                uint32_t* unitIndex, uint32_t* fifoIndex, uint32_t* position,
                                uint32_t* word76, uint32_t* scale80, uint32_t* scale88,
                                uint32_t* scale96, uint32_t* scale104, uint32_t* scale112,
                                uint32_t* scale120);

/* The alarm setting of level 0 to 3 of a channel; values two words each.
   Outputs may be null. Returns 0, 3 (no channels) or -1. */
int32_t DllQNGetFileAlarmInfo(uint32_t handle, int32_t channel, int32_t level,
                              uint32_t* alarmType, uint32_t* onValue, uint32_t* offValue);

/* A unit header; the serial number is two words. Outputs may be null.
   Returns 0, 3 (no units) or -1. */
int32_t DllQNGetFileUnitHeader(uint32_t handle, int32_t unit, uint32_t* word4,
                               uint32_t* serialNumber, uint32_t* word16, uint32_t* fifoCount);

/* A FIFO header: flags (bit 0 scan-wise, bit 4 PC times, bit 5 times), the
   u32 at 8, the sampling interval in ms, the u32 at 48, the number of scans,
   the seconds and milliseconds of the times at 32 and 40, the u32 at 52.
   Outputs may be null. Returns 0 or -1. */
int32_t DllQNGetFileFifoHeader(uint32_t handle, int32_t unit, int32_t fifo, uint32_t* flags,
                               uint32_t* word8, uint32_t* samplingInterval, uint32_t* word48,
                               uint32_t* scanCount, int32_t* time32Seconds,
                               int32_t* time32Milliseconds, int32_t* time40Seconds,
                               int32_t* time40Milliseconds, uint32_t* word52);

/* Reads `count` scans from scan index `start` (0 = the oldest) of the
   channel at `position` of a FIFO; every array may be null and receives
   `count` entries. Short: 2-byte values; Long/Float (one function): the 4
   bytes as stored (an integer or the bits of a float). With the alarm word
   and value arrays null, only the times are read and the position need name
   no channel. Returns 0, -1 (index or range out of bounds; nothing written)
   or 2 (file damaged or truncated; the scans before the damage are
   delivered). */
int32_t DllQNGetFileFifoShortData(uint32_t handle, int32_t unit, int32_t fifo, int32_t position,
                                  int32_t count, int32_t start, int64_t* pcTimes,
                                  int32_t* seconds, int32_t* milliseconds,
                                  uint16_t* alarmWords, int16_t* values);
int32_t DllQNGetFileFifoLongData(uint32_t handle, int32_t unit, int32_t fifo, int32_t position,
                                 int32_t count, int32_t start, int64_t* pcTimes,
                                 int32_t* seconds, int32_t* milliseconds, uint16_t* alarmWords,
                                 int32_t* values);
int32_t DllQNGetFileFifoFloatData(uint32_t handle, int32_t unit, int32_t fifo, int32_t position,
                                  int32_t count, int32_t start, int64_t* pcTimes,
                                  int32_t* seconds, int32_t* milliseconds,
                                  uint16_t* alarmWords, int32_t* values);

/* A unit serial number (two words) as nine 7-bit characters, most
   significant first, into QN_SERIAL_TEXT_SIZE bytes. */
void DllQNSerialToString(const uint32_t* serialNumber, char* text);

/* Splits seconds since 1970 into local calendar parts; outputs may be null;
   a time that cannot be split gives 0 in every output. */
void DllQNtoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                     int32_t* minute, int32_t* second);

#ifdef __cplusplus
}
#endif

#endif
