// The 21 functions of an inner Vel library, for one layout and text
// profile. The standard and the extended-channel library each keep one
// instance and export its functions under their own names; this is where
// handles are resolved, arguments checked and outputs written. No
// exception leaves a function: each answers with the family's status.
#pragma once

#include <cstdint>
#include <memory>

#include "readers/common/byte_source.h"
#include "readers/common/handle_table.h"
#include "readers/common/reader_profile.h"
#include "readers/vel/vel_connect.h"
#include "readers/vel/vel_file.h"
#include "readers/vel/vel_layout.h"
#include "readers/vel/vel_texts.h"

namespace qm::readers::vel {

// Outputs of the connection queries (by path and by handle), in argument order.
struct ConnectOutputs {
  // Filled through VelTexts::plain into a buffer of VEL_SERIAL_SIZE bytes.
  char* serial;
  std::int32_t* wrapCount;
  std::int32_t* word64;
  std::int32_t* firstSeconds;
  std::int32_t* firstEighths;
  std::int32_t* lastSeconds;
  std::int32_t* lastEighths;
  // When the format byte is not among the layout's test bytes, connectInfoOfImage writes the
  // layout's own display or event code here.
  std::int32_t* type;
  std::int32_t* timeChange;
  std::int32_t* startCondition;
  std::int32_t* divideCondition;
};

// Outputs of info; any pointer may be null and is then skipped.
struct InfoOutputs {
  std::int32_t* measuringChannels;
  std::int32_t* mathChannels;
  std::int32_t* records;
  // Always written as 1.
  std::int32_t* one;
  std::int32_t* intervalSeconds;
  std::int32_t* intervalEighths;
  std::int32_t* triggerPosition;
  std::int32_t* triggerSeconds;
  std::int32_t* triggerEighths;
  std::int32_t* alarmsPresent;
  // Always written as 4.
  std::int32_t* four;
  std::int32_t* messageCount;
  // Buffer of VEL_MODEL_SIZE bytes for the model name.
  char* model;
  std::int32_t* crcStatus;
  std::int32_t* alarmCount;
  std::int32_t* externalChannels;  // extended library only
};

// Outputs of info2. Texts are converted under the library's text profile into buffers of each
// field's size constant.
struct Info2Outputs {
  char* serial;
  std::int32_t* word60;
  std::int32_t* word64;
  std::int32_t* totalWritten;
  // A 16-bit output, like batchNumber, so put narrows the value to fit it.
  std::int16_t* word10;
  char* fileMessage;
  std::int32_t* timeChange;
  std::int32_t* startCondition;
  std::int32_t* divideCondition;
  // 1 when the file has a batch block; without one, startedBy and stoppedBy are -1.
  std::int32_t* batchPresent;
  std::int32_t* startedBy;
  char* startUser;
  std::int32_t* stoppedBy;
  char* stopUser;
  // 1 only when the batch block is present and its texts flag is set.
  std::int32_t* batchTextsPresent;
  char* application;
  char* supervisor;
  char* manager;
  char* batchName;
  std::int16_t* batchNumber;
  char* commentUser;
  std::int32_t* commentSeconds;
  std::int32_t* commentEighths;
  char* comment1;
  char* comment2;
  char* comment3;
  // 1 when the header's tag switch is 0.
  std::int32_t* tagsUsed;
  std::int32_t* handedCode;
  // In seconds, or 0 for an unknown unit.
  std::int32_t* secondInterval;
  std::int32_t* zero;
};

// Outputs of both channel queries. The members after decimals default to null, so the first query
// leaves them out.
struct ChannelOutputs {
  std::int32_t* isMath;
  // Receives the same math flag as isMath.
  std::int32_t* isMath2;
  char* name;
  char* tag;
  // Always written as an empty text.
  char* spare;
  char* unit;
  std::int32_t* decimals;
  // The second channel query only.
  double* scaleLow = nullptr;
  double* scaleHigh = nullptr;
  std::int32_t* colour = nullptr;
  std::int32_t* logScale = nullptr;
  // 1 or the log scale type as stored, otherwise 0.
  std::int32_t* scaleType = nullptr;
  std::int32_t* logLow = nullptr;
  std::int32_t* logHigh = nullptr;
};

// Outputs of messageInfo; recordIndex is the index form of the message's absolute record number.
struct MessageOutputs {
  std::int32_t* recordIndex;
  std::int32_t* seconds;
  std::int32_t* eighths;
  char* text;
  std::int32_t* number;
  std::int32_t* entryKind;
  char* user;
};

struct GroupPlaceOutputs {
  // -1 when the place holds no known channel, and the other members are then left untouched.
  std::int32_t* channel;
  std::int32_t* one;
  double* scaleLow;
  double* scaleHigh;
  std::int16_t* zoneLow;
  std::int16_t* zoneHigh;
  std::int32_t* mark1Shown;
  std::int32_t* mark2Shown;
  double* mark1Value;
  double* mark2Value;
  std::int32_t* colour;
  std::int32_t* displayFlag;
  std::int32_t* logScale;
};

// Outputs of alarmInfo; onIndex and offIndex are -1 when their stored record number is 0.
struct AlarmOutputs {
  std::int32_t* channel;
  std::int32_t* level;
  std::int32_t* type;
  std::int32_t* onIndex;
  std::int32_t* onSeconds;
  std::int32_t* onEighths;
  std::int32_t* offIndex;
  std::int32_t* offSeconds;
  std::int32_t* offEighths;
};

// Owns the files opened through one layout and profile, and answers every query with a status
// code.
class VelLibrary {
 public:
  // layout and profile are held by reference and must outlive the library; texts_ is built from
  // the same profile.
  VelLibrary(const VelLayout& layout, const ReaderProfile& profile)
      : layout_(layout), profile_(profile), texts_(profile) {}

  std::int32_t isFile(const char* path, std::int16_t* type);
  std::int32_t isImage(const ByteSource& source, std::int16_t* type);
  std::int32_t connectInfo(const char* path, const ConnectOutputs& out);
  std::int32_t connectInfoOfImage(const ByteSource& source, const ConnectOutputs& out);
  std::int32_t open(const char* path, std::uint32_t* handle);
  // Takes ownership of source; with a null handle the file is only checked, not kept.
  std::int32_t openImage(std::unique_ptr<ByteSource> source, std::uint32_t* handle);
  // An unknown handle also answers OK.
  std::int32_t close(std::uint32_t handle);
  std::int32_t connectInfoOfHandle(std::uint32_t handle, const ConnectOutputs& out);
  std::int32_t info(std::uint32_t handle, const InfoOutputs& out);
  std::int32_t info2(std::uint32_t handle, const Info2Outputs& out);
  std::int32_t channelInfo(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out);
  std::int32_t channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                std::int32_t* types, std::int32_t* zero, double* values);
  std::int32_t blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                         std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                         std::int32_t* records);
  // Event files: `column` is the channel index. Display files: 2 x index
  // for the minimum, 2 x index + 1 for the maximum.
  std::int32_t data(std::uint32_t handle, bool display, std::int32_t column, std::int32_t start,
                    std::int32_t count, std::int32_t* firstSeconds, std::int32_t* firstEighths, void* values,
                    std::int32_t* countRead);
  std::int32_t alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start, std::int32_t count,
                         std::uint8_t* bits, std::int32_t* countRead);
  // An index outside the kept records answers VEL_STATUS_OUT_OF_RANGE.
  std::int32_t time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds, std::int32_t* eighths);
  std::int32_t times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                     std::int32_t* eighths, std::int32_t* countRead);
  std::int32_t messageInfo(std::uint32_t handle, std::int32_t message, const MessageOutputs& out);
  std::int32_t groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup);
  std::int32_t groupInfo(std::uint32_t handle, std::int32_t group, char* name, std::int32_t* channelCount);
  std::int32_t groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                              const GroupPlaceOutputs& out);
  std::int32_t alarmInfo(std::uint32_t handle, std::int32_t alarm, const AlarmOutputs& out);

 private:
  // Resolves handle and runs query on the open file, answering VEL_STATUS_NO_FILE for an unknown
  // handle.
  template <typename Query>
  std::int32_t withFile(std::uint32_t handle, Query query);
  void writeConnect(const ConnectValues& values, const ConnectOutputs& out);

  const VelLayout& layout_;
  const ReaderProfile& profile_;
  VelTexts texts_;
  // Holds the files opened through open and openImage until close removes them.
  HandleTable<VelFile> files_;
};

}  // namespace qm::readers::vel
