// The record writers shared by the reader libraries over the data image.
#include "readers/dataimage/data_image_output_writers.h"

#include <cstring>

namespace qm::readers::dataimage {

// Copies size()+1 bytes, which is the text and its NUL, so the caller's buffer must hold at least
// that many. An empty string writes only the NUL, and a null buffer skips the copy entirely.
void putText(char* out, const std::string& text) {
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
}

// Splits an ImageTime into two separate outputs. Each pointer is checked on its own, so a caller
// may ask for the seconds without the eighths, or the reverse.
void putTime(std::uint32_t* seconds, std::int32_t* eighths, const ImageTime& time) {
  put(seconds, time.seconds);
  put(eighths, time.eighths);
}

// Writes the shared connect fields in a fixed order, each through put or putText, so any null
// pointer is simply skipped. ConnectInfo's word192 and word10 are not written here; they are left
// to the library that hands them out after these.
void writeConnectInfo(const ConnectInfo& o, char* serial, std::uint32_t* count60Marker, std::uint32_t* count64,
                      std::uint32_t* firstTime, std::int32_t* firstEighths, std::uint32_t* lastTime,
                      std::int32_t* lastEighths, std::int32_t* typeWord, std::int32_t* byte72,
                      std::int32_t* startReason, std::int32_t* stopReason) {
  putText(serial, o.serial);
  put(count60Marker, o.count60Marker);
  put(count64, o.count64);
  // The first and last times each go out as a seconds output plus an eighths output.
  putTime(firstTime, firstEighths, o.first);
  putTime(lastTime, lastEighths, o.last);
  put(typeWord, o.typeWord);
  put(byte72, o.byte72);
  put(startReason, o.startReason);
  put(stopReason, o.stopReason);
}

// Word10 changes only the type of the word-10 output. The parser fills BasicInfo::word10 from a
// 16-bit word, so the cast in put gives the same number whether the caller's field is signed or
// unsigned. The controlChannels and externalChannels fields of BasicInfo are not handed out here.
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
                    std::int32_t* crcStatus) {
  putText(serial, o.serial);
  putText(headerText, o.headerText);
  put(measuredChannels, o.measuredChannels);
  put(mathChannels, o.mathChannels);
  put(recordsKept, o.recordsKept);
  put(count60, o.count60);
  put(count64, o.count64);
  put(totalSamples, o.totalSamples);
  put(word10, o.word10);
  putText(fileMessage, o.fileMessage);
  put(byte72, o.byte72);
  put(startReason, o.startReason);
  put(stopReason, o.stopReason);
  put(tagsUsed, o.tagsUsed);
  put(intervalSeconds, o.intervalSeconds);
  put(intervalEighths, o.intervalEighths);
  put(samplesBefore, o.samplesBefore);
  putTime(startTime, startEighths, o.start);
  put(constant4, o.constant4);
  put(alarmCount, o.alarmCount);
  put(messageCount, o.messageCount);
  put(batchTextsPresent, o.batchTextsPresent);
  put(batchExists, o.batchExists);
  put(eventCount, o.eventCount);
  put(controlModeCount, o.controlModeCount);
  put(groupCount, o.groupCount);
  put(membersPerGroup, o.membersPerGroup);
  put(loopCount, o.loopCount);
  put(byte185, o.byte185);
  put(periodSeconds, o.periodSeconds);
  put(constant0, o.constant0);
  putText(model, o.model);
  put(crcStatus, o.crcStatus);
}

// The template body lives only in this file, so these two explicit instantiations (signed and
// unsigned word 10) are the only forms other files can call. Using a new Word10 type needs a
// matching line here.
template void writeBasicInfo<std::int32_t>(const BasicInfo&, char*, char*, std::int32_t*, std::int32_t*, std::int32_t*,
                                           std::uint32_t*, std::uint32_t*, std::uint32_t*, std::int32_t*, char*,
                                           std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::uint32_t*,
                                           std::int32_t*, std::int32_t*, std::uint32_t*, std::int32_t*, std::int32_t*,
                                           std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                           std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                           std::uint32_t*, std::int32_t*, char*, std::int32_t*);
template void writeBasicInfo<std::uint32_t>(const BasicInfo&, char*, char*, std::int32_t*, std::int32_t*, std::int32_t*,
                                            std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, char*,
                                            std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::uint32_t*,
                                            std::int32_t*, std::int32_t*, std::uint32_t*, std::int32_t*, std::int32_t*,
                                            std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                            std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                            std::uint32_t*, std::int32_t*, char*, std::int32_t*);

// Every channel field is copied straight from the record, and byte45 is left for the library that
// publishes it. The name, tag and unit go through putText, so each caller buffer must fit the
// already-cut text plus its NUL.
void writeChannelInfo(const ChannelInfo& o, std::int32_t* flag1, std::int32_t* flag2, char* name, char* tag, char* unit,
                      std::int32_t* decimals, double* minimum, double* maximum, std::uint32_t* colour,
                      std::int32_t* logScale, std::int32_t* scaleType, std::int32_t* exponentLow,
                      std::int32_t* exponentHigh) {
  put(flag1, o.flag1);
  put(flag2, o.flag2);
  putText(name, o.name);
  putText(tag, o.tag);
  putText(unit, o.unit);
  put(decimals, o.decimals);
  put(minimum, o.minimum);
  put(maximum, o.maximum);
  put(colour, o.colour);
  put(logScale, o.logScale);
  put(scaleType, o.scaleType);
  put(exponentLow, o.exponentLow);
  put(exponentHigh, o.exponentHigh);
}

// The three batch texts come from the fixed array in order, with text1 from texts[0]. Each one is
// copied whatever textsPresent says.
void writeBatchInfo(const BatchInfo& o, std::int32_t* startKind, char* startUser, std::int32_t* stopKind,
                    char* stopUser, std::int32_t* textsPresent, char* text1, char* text2, char* text3, char* batchName,
                    std::int32_t* batchNumber, std::int32_t* commentCount) {
  put(startKind, o.startKind);
  putText(startUser, o.startUser);
  put(stopKind, o.stopKind);
  putText(stopUser, o.stopUser);
  put(textsPresent, o.textsPresent);
  putText(text1, o.texts[0]);
  putText(text2, o.texts[1]);
  putText(text3, o.texts[2]);
  putText(batchName, o.name);
  put(batchNumber, o.number);
  put(commentCount, o.commentCount);
}

// Writes one comment's author, time and text, with the time split into seconds and eighths like
// every other ImageTime.
void writeBatchComment(const BatchComment& o, char* user, std::uint32_t* time, std::int32_t* eighths, char* text) {
  putText(user, o.user);
  putTime(time, eighths, o.time);
  putText(text, o.text);
}

// anyAlarm is written whenever its pointer is non-null. The types array is copied only when
// listsKept is set, as four int32_t values (16 bytes), so the caller's array needs room for four.
void writeChannelAlarmInfo(const ChannelAlarmInfo& o, std::int32_t* anyAlarm, std::int32_t* alarmTypes) {
  put(anyAlarm, o.anyAlarm);
  if (o.listsKept && alarmTypes) std::memcpy(alarmTypes, o.types.data(), sizeof(std::int32_t) * o.types.size());
}

// Each output pointer is independent, so a caller can take only the text and time of a message. In
// MessageInfo, dataIndex and attributeA default to -1.
void writeMessageInfo(const MessageInfo& o, std::int32_t* dataIndex, std::uint32_t* time, std::int32_t* eighths,
                      char* text, std::int32_t* attributeA, std::int32_t* attributeB, std::int32_t* attributeC,
                      char* user) {
  put(dataIndex, o.dataIndex);
  putTime(time, eighths, o.time);
  putText(text, o.text);
  put(attributeA, o.attributeA);
  put(attributeB, o.attributeB);
  put(attributeC, o.attributeC);
  putText(user, o.user);
}

// Writes only the group's name and member count; the members themselves are handed out by
// writeGroupMemberInfo.
void writeGroupInfo(const GroupInfo& o, char* name, std::int32_t* memberCount) {
  putText(name, o.name);
  put(memberCount, o.memberCount);
}

void writeGroupMemberInfo(const GroupMemberInfo& o, std::int32_t* channelIndex, std::int32_t* found, double* minimum,
                          double* maximum, std::int32_t* spanLow, std::int32_t* spanHigh, std::int32_t* markAShown,
                          std::int32_t* markBShown, double* markA, double* markB, std::uint32_t* colour,
                          std::int32_t* colourFlag, std::int32_t* logScale) {
  put(channelIndex, o.channelIndex);
  put(found, o.found);
  // When found is 0, the caller's remaining outputs are left as they were rather than zeroed. A
  // caller must check found before trusting minimum, maximum, marks or colour.
  if (!o.found) return;
  put(minimum, o.minimum);
  put(maximum, o.maximum);
  put(spanLow, o.spanLow);
  put(spanHigh, o.spanHigh);
  put(markAShown, o.markAShown);
  put(markBShown, o.markBShown);
  put(markA, o.markA);
  put(markB, o.markB);
  put(colour, o.colour);
  put(colourFlag, o.colourFlag);
  put(logScale, o.logScale);
}

// The on, off and acknowledgement times each go out as a seconds and eighths pair. The on, off and
// ack indices, the channel index and the ack source default to -1 in AlarmInfo.
void writeAlarmInfo(const AlarmInfo& o, std::int32_t* channelIndex, std::int32_t* level, std::int32_t* type,
                    std::int32_t* onIndex, std::uint32_t* onTime, std::int32_t* onEighths, std::int32_t* offIndex,
                    std::uint32_t* offTime, std::int32_t* offEighths, std::int32_t* longForm, std::int32_t* ackIndex,
                    char* ackUser, std::int32_t* ackSource, std::uint32_t* ackTime, std::int32_t* ackEighths) {
  put(channelIndex, o.channelIndex);
  put(level, o.level);
  put(type, o.type);
  put(onIndex, o.onIndex);
  putTime(onTime, onEighths, o.on);
  put(offIndex, o.offIndex);
  putTime(offTime, offEighths, o.off);
  put(longForm, o.longForm);
  put(ackIndex, o.ackIndex);
  putText(ackUser, o.ackUser);
  put(ackSource, o.ackSource);
  putTime(ackTime, ackEighths, o.ack);
}

}  // namespace qm::readers::dataimage
