// The standard message section of the direct converters: the heading, one
// row per message and the trigger row, between the frame's spacer and
// closing rows.
#pragma once

#include <cstdint>
#include <string>

namespace qm::engine {

class ConverterFrame;

struct MessageRow {
  std::int32_t serial = 0;
  std::string date;
  std::string clock;
  std::int32_t number = 0;
  std::string text;
  std::string user;
  std::string kind;
};

// "Serial no." | "Date" | "Time" | "Message No" | "Message" | "User" | "Type".
void writeMessageHeading(ConverterFrame& frame);
void writeMessageRow(ConverterFrame& frame, const MessageRow& message);
// The trigger as the last message: point | date | clock | 0 | "Trigger" | "" | "None".
void writeTriggerRow(ConverterFrame& frame, std::int32_t triggerpoint, const std::string& triggerdate,
                     const std::string& triggerclock);

}  // namespace qm::engine
