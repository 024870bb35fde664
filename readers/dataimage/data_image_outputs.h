// What the parser's queries hand out, one record per query. Texts are cut
// at their field and already converted; the libraries copy them into the
// caller's buffers of the published sizes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm::readers::dataimage {

// A recorder time as seconds since 1970 and eighths of a second.
struct ImageTime {
  std::uint32_t seconds = 0;
  std::int32_t eighths = 0;
};

struct ConnectInfo {
  std::string serial;
  std::uint32_t count60Marker = 0;  // 0 when every sample is kept, else header count 60 + 1
  std::uint32_t count64 = 0;
  ImageTime first;
  ImageTime last;
  std::int32_t typeWord = 0;
  std::int32_t byte72 = 0;
  std::int32_t startReason = 0;
  std::int32_t stopReason = 0;
  std::uint32_t word192 = 0;  // Teal reader only
  std::int32_t word10 = 0;    // Teal reader only
};

struct BasicInfo {
  std::string serial;
  std::string headerText;
  std::int32_t measuredChannels = 0;
  std::int32_t mathChannels = 0;
  std::int32_t recordsKept = 0;
  std::uint32_t count60 = 0;
  std::uint32_t count64 = 0;
  std::uint32_t totalSamples = 0;
  std::int32_t word10 = 0;
  std::string fileMessage;
  std::int32_t byte72 = 0;
  std::int32_t startReason = 0;
  std::int32_t stopReason = 0;
  std::int32_t tagsUsed = 0;
  std::uint32_t intervalSeconds = 0;
  std::int32_t intervalEighths = 0;
  std::int32_t samplesBefore = 0;
  ImageTime start;
  std::int32_t constant4 = 4;
  std::int32_t alarmCount = 0;
  std::int32_t messageCount = 0;
  std::int32_t batchTextsPresent = 0;
  std::int32_t batchExists = 0;
  std::int32_t eventCount = 0;
  std::int32_t controlModeCount = 0;
  std::int32_t groupCount = 0;
  std::int32_t membersPerGroup = 10;
  std::int32_t loopCount = 0;
  std::int32_t byte185 = 0;
  std::uint32_t periodSeconds = 0;
  std::int32_t constant0 = 0;
  std::string model;
  std::int32_t crcStatus = -1;
  std::int32_t controlChannels = 0;
  std::int32_t externalChannels = 0;
};

struct ChannelInfo {
  std::int32_t flag1 = 0;
  std::int32_t flag2 = 0;
  std::string name;
  std::string tag;
  std::string unit;
  std::int32_t decimals = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  std::uint32_t colour = 0;
  std::int32_t logScale = 0;
  std::int32_t scaleType = 0;
  std::int32_t exponentLow = 0;
  std::int32_t exponentHigh = 0;
  std::int32_t byte45 = 0;  // Teal reader only
};

struct BatchInfo {
  std::int32_t startKind = 0;
  std::string startUser;
  std::int32_t stopKind = 0;
  std::string stopUser;
  std::int32_t textsPresent = 0;
  std::array<std::string, 3> texts;
  std::string name;
  std::int32_t number = -1;
  std::int32_t commentCount = 0;
};

struct BatchComment {
  std::string user;
  ImageTime time;
  std::string text;
};

struct ChannelAlarmInfo {
  std::int32_t anyAlarm = 0;
  bool listsKept = false;  // false: the type array is left untouched
  std::array<std::int32_t, 4> types{};
};

struct MessageInfo {
  std::int32_t dataIndex = -1;
  ImageTime time;
  std::string text;
  std::int32_t attributeA = -1;
  std::int32_t attributeB = 0;
  std::int32_t attributeC = 0;
  std::string user;
};

struct GroupInfo {
  std::string name;
  std::int32_t memberCount = 0;
};

struct GroupMemberInfo {
  std::int32_t channelIndex = -1;
  std::int32_t found = 0;  // 0: nothing below is meaningful
  double minimum = 0.0;
  double maximum = 0.0;
  std::int32_t spanLow = 0;
  std::int32_t spanHigh = 0;
  std::int32_t markAShown = 0;
  std::int32_t markBShown = 0;
  double markA = 0.0;
  double markB = 0.0;
  std::uint32_t colour = 0;
  std::int32_t colourFlag = 0;
  std::int32_t logScale = 0;
};

struct AlarmInfo {
  std::int32_t channelIndex = -1;
  std::int32_t level = 0;
  std::int32_t type = 0;
  std::int32_t onIndex = -1;
  ImageTime on;
  std::int32_t offIndex = -1;
  ImageTime off;
  std::int32_t longForm = 0;
  std::int32_t ackIndex = -1;
  std::string ackUser;
  std::int32_t ackSource = -1;
  ImageTime ack;
};

struct EventInfo {
  std::int32_t number = 0;
  std::array<std::int32_t, 3> bytes{};
  std::int32_t onIndex = -1;
  ImageTime on;
  std::int32_t offIndex = -1;
  ImageTime off;
};

struct ControlModeInfo {
  std::array<std::int32_t, 14> values{};  // word 0, word 2, the eleven mode bytes, the data index
  ImageTime time;
};

struct LoopInfo {
  std::int32_t word = 0;
  std::int32_t byte = 0;
  std::string first;
  std::string second;
};

struct LostCounts {
  std::array<std::uint32_t, 3> counts{};
};

}  // namespace qm::readers::dataimage
