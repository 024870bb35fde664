/* What the three Vel reader libraries share: statuses, type codes and the
   published sizes of their text outputs. */
#ifndef DLL_VEL_COMMON_H
#define DLL_VEL_COMMON_H

#include <stdint.h>

/* Statuses. One number serves several causes; the names say which one a
   call site means. */
enum {
  VEL_STATUS_OK = 0,
  VEL_STATUS_NOT_THIS_FORMAT = 1, /* lead byte, format byte or "KR" wrong; every open refusal */
  VEL_STATUS_NO_FILE = 1,         /* handle 0, closed, stale or foreign */
  VEL_STATUS_OUT_OF_RANGE = 1,    /* channel, message, alarm, record or block index */
  VEL_STATUS_READ_ERROR = 1,      /* the file ends inside what was asked for */
  VEL_STATUS_CANNOT_OPEN = -1,    /* test and connection queries: no such regular file */
  VEL_STATUS_SHORT_HEADER = -2,   /* test query: shorter than the header */
  VEL_STATUS_UNSUPPORTED = -4,    /* model code, layout word not 0, or kind neither 0 nor 1 */
  VEL_STATUS_NO_CHANNELS = -7,    /* test and connection queries */
  VEL_STATUS_NO_RECORDS = -8,     /* test and connection queries */
  VEL_STATUS_YEAR_REFUSED = -9    /* trigger-time year byte 38 to 79 */
};

/* CRC status of an open file. */
enum { VEL_CRC_NOT_CHECKED = -1, VEL_CRC_MATCH = 0, VEL_CRC_MISMATCH = 1 };

/* Type codes: 48/49 standard event/display file, 64/65 extended-channel
   event/display file. */
enum {
  VEL_TYPE_STANDARD_EVENT = 48,
  VEL_TYPE_STANDARD_DISPLAY = 49,
  VEL_TYPE_EXTENDED_EVENT = 64,
  VEL_TYPE_EXTENDED_DISPLAY = 65
};

/* Sizes of the text outputs, the terminating NUL included. A text is cut
   to size - 1 bytes; exactly size bytes are written, NUL-padded. */
#define VEL_SERIAL_SIZE 17
#define VEL_FILE_MESSAGE_SIZE 33
#define VEL_MODEL_SIZE 9
#define VEL_USER_SIZE 17
#define VEL_BATCH_TEXT_SIZE 17 /* application, supervisor, manager, batch name */
#define VEL_COMMENT_SIZE 33
#define VEL_CHANNEL_NAME_SIZE 7
#define VEL_TAG_SIZE 17
#define VEL_SPARE_SIZE 9
#define VEL_UNIT_SIZE 7
#define VEL_MESSAGE_TEXT_SIZE 17
#define VEL_GROUP_NAME_SIZE 17

/* Alarm levels per channel: the arrays of the channel alarm query. */
#define VEL_ALARM_LEVELS 4

/* A time is a pair: seconds since 1970 (-1 when the file gives none) and
   eighths of a second. A stored stamp marked invalid gives -1 and its
   fraction byte 255. */

#endif
