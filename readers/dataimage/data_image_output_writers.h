// Hands the parser's records out through a caller's pointers, the same way
// for every reader library over the data image: a null pointer is an output
// the caller does not want, texts are copied with their NUL.
#pragma once

#include <cstdint>
#include <string>

#include "readers/dataimage/data_image_outputs.h"

namespace qm::readers::dataimage {

template <typename T, typename V>
void put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
}

// The text and its NUL; the texts are already cut to their field.
void putText(char* out, const std::string& text);
void putTime(std::uint32_t* seconds, std::int32_t* eighths, const ImageTime& time);

// The fields every library's connect query hands out; a library writes its
// own extra fields after these.
void writeConnectInfo(const ConnectInfo& o, char* serial, std::uint32_t* count60Marker, std::uint32_t* count64,
                      std::uint32_t* firstTime, std::int32_t* firstEighths, std::uint32_t* lastTime,
                      std::int32_t* lastEighths, std::int32_t* typeWord, std::int32_t* byte72,
                      std::int32_t* startReason, std::int32_t* stopReason);

// The fields from the serial to the CRC status; the word at 10 is published
// signed by one library and unsigned by the other.
template <typename Word10>
void writeBasicInfo(const BasicInfo& o, char* serial, char* headerText, std::int32_t* measuredChannels,
                    std::int32_t* mathChannels, std::int32_t* recordsKept, std::uint32_t* count60,
                    std::uint32_t* count64, std::uint32_t* totalSamples, Word10* word10, char* fileMessage,
                    std::int32_t* byte72, std::int32_t* startReason, std::int32_t* stopReason, std::int32_t* tagsUsed,
                    std::uint32_t* intervalSeconds, std::int32_t* intervalEighths, std::int32_t* samplesBefore,
                    std::uint32_t* startTime, std::int32_t* startEighths, std::int32_t* constant4,
                    std::int32_t* alarmCount, std::int32_t* messageCount, std::int32_t* batchTextsPresent,
                    std::int32_t* batchExists, std::int32_t* eventCount, std::int32_t* controlModeCount,
                    std::int32_t* groupCount, std::int32_t* membersPerGroup, std::int32_t* loopCount,
                    std::int32_t* byte185, std::uint32_t* periodSeconds, std::int32_t* constant0, char* model,
                    std::int32_t* crcStatus);

// The fields every library's channel query hands out.
void writeChannelInfo(const ChannelInfo& o, std::int32_t* flag1, std::int32_t* flag2, char* name, char* tag, char* unit,
                      std::int32_t* decimals, double* minimum, double* maximum, std::uint32_t* colour,
                      std::int32_t* logScale, std::int32_t* scaleType, std::int32_t* exponentLow,
                      std::int32_t* exponentHigh);

void writeBatchInfo(const BatchInfo& o, std::int32_t* startKind, char* startUser, std::int32_t* stopKind,
                    char* stopUser, std::int32_t* textsPresent, char* text1, char* text2, char* text3, char* batchName,
                    std::int32_t* batchNumber, std::int32_t* commentCount);

void writeBatchComment(const BatchComment& o, char* user, std::uint32_t* time, std::int32_t* eighths, char* text);

// The type array is left untouched when the file keeps no alarm lists.
void writeChannelAlarmInfo(const ChannelAlarmInfo& o, std::int32_t* anyAlarm, std::int32_t* alarmTypes);

void writeMessageInfo(const MessageInfo& o, std::int32_t* dataIndex, std::uint32_t* time, std::int32_t* eighths,
                      char* text, std::int32_t* attributeA, std::int32_t* attributeB, std::int32_t* attributeC,
                      char* user);

void writeGroupInfo(const GroupInfo& o, char* name, std::int32_t* memberCount);

// A missing member writes its index and flag only.
void writeGroupMemberInfo(const GroupMemberInfo& o, std::int32_t* channelIndex, std::int32_t* found, double* minimum,
                          double* maximum, std::int32_t* spanLow, std::int32_t* spanHigh, std::int32_t* markAShown,
                          std::int32_t* markBShown, double* markA, double* markB, std::uint32_t* colour,
                          std::int32_t* colourFlag, std::int32_t* logScale);

void writeAlarmInfo(const AlarmInfo& o, std::int32_t* channelIndex, std::int32_t* level, std::int32_t* type,
                    std::int32_t* onIndex, std::uint32_t* onTime, std::int32_t* onEighths, std::int32_t* offIndex,
                    std::uint32_t* offTime, std::int32_t* offEighths, std::int32_t* longForm, std::int32_t* ackIndex,
                    char* ackUser, std::int32_t* ackSource, std::uint32_t* ackTime, std::int32_t* ackEighths);

}  // namespace qm::readers::dataimage
