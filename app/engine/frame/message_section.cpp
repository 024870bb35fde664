/*
 * Writes the message section through ConverterFrame. Each function first moves to a new row with
 * nextRow and then places its cells in consecutive columns from frame.colbase(). The seventh cell
 * of a row passes true as the last argument of cell; the six before it pass false.
 */
#include "app/engine/frame/message_section.h"

#include <string_view>

#include "app/engine/frame/converter_frame.h"

namespace qm::engine {

void writeMessageHeading(ConverterFrame& frame) {
  static constexpr std::string_view kHeads[] = {"Serial no.", "Date", "Time", "Message No", "Message", "User",
                                                "Type"};
  frame.nextRow();
  const std::int32_t c = frame.colbase();
  // kHeads holds exactly seven texts, matching the loop bound, and k == 6 picks out the last
  // column.
  for (std::int32_t k = 0; k < 7; ++k) frame.cell(c + k, kHeads[k], kValueText, k == 6);
}

void writeMessageRow(ConverterFrame& frame, const MessageRow& message) {
  frame.nextRow();
  const std::int32_t c = frame.colbase();
  // The integer serial and number go in as doubles tagged kValueInteger.
  frame.cell(c, static_cast<double>(message.serial), kValueInteger, false);
  frame.cell(c + 1, message.date, kValueText, false);
  frame.cell(c + 2, message.clock, kValueText, false);
  frame.cell(c + 3, static_cast<double>(message.number), kValueInteger, false);
  frame.cell(c + 4, message.text, kValueText, false);
  frame.cell(c + 5, message.user, kValueText, false);
  frame.cell(c + 6, message.kind, kValueText, true);
}

void writeTriggerRow(ConverterFrame& frame, std::int32_t triggerpoint, const std::string& triggerdate,
                     const std::string& triggerclock) {
  // For example, triggerpoint 1200 writes 1200 | triggerdate | triggerclock | 0 | "Trigger" | "" |
  // "None".
  writeMessageRow(frame, {triggerpoint, triggerdate, triggerclock, 0, "Trigger", "", "None"});
}

}  // namespace qm::engine
