// The per-record outputs of the Teal binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values of
// an earlier record or file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bindings/data_image/data_image_channel_head.h"
#include "app/bindings/data_image/table_read.h"

namespace qm::bindings {

// One alarm. The clocks carry milliseconds. A release or acknowledgement
// without a time has no record number and empty texts; one with a time has
// its texts and a record number of 0 or more.
struct TealAlarm {
  std::int32_t channel = 0;  // channel index + 1
  std::int32_t onRecord = 0;
  std::string onDate;
  std::string onClock;
  std::optional<std::int32_t> offRecord;
  std::string offDate;
  std::string offClock;
  std::string typeText;
  std::string typeShortText;
  std::int32_t level = 0;  // level + 1
  std::optional<std::int32_t> ackRecord;
  std::string ackDate;
  std::string ackClock;
  std::string ackUser;
};

// One message. The clock carries milliseconds.
struct TealMessage {
  std::int32_t record = 0;
  std::string date;
  std::string clock;
  std::string inputTypeText;
  std::int32_t number = 0;  // message number + 1
  std::int32_t inputType = 0;
  std::string text;
  std::string user;
};

using TealChannelHead = DataImageChannelHead;

// One electronic signature. An unsigned slot, or one the file does not
// have, reads "unsignin" with empty texts.
struct TealSignature {
  std::string signer;
  std::string status;
  std::string comment;
  std::string date;
  std::string time;  // with milliseconds
  std::string hardwareId;
};

// One entry of the operation log.
struct TealLogEntry {
  std::string date;
  std::string time;  // with milliseconds
  std::int32_t entryNumber = 0;  // the position, from 0
  std::int32_t serialNumber = 0;
  std::int32_t configSerialNumber = 0;
  std::int32_t dataNumber = 0;
  std::string inputType;  // code prefix and input-type text
  std::string message;
  std::string action;
  std::string user;  // not trimmed
};

// What TealGetMeasData reads: the channels at table positions 0 to
// Decimals.size() - 1, as the caller took them from TealGetChDataInfo.
struct TealMeasRequest {
  std::vector<std::int32_t> Decimals;  // per channel position
  std::int32_t Count = 0;              // records: validdatacount
  bool SingleValue = true;             // one value per channel (event file); else minimum and maximum
};

// One block of records: time texts per record; values (raw / 10^decimals)
// per record and channel, row after row. A position no joined recording
// covers (the library's placeholder) has no value.
struct TealMeasBlock {
  std::size_t rows = 0;
  std::size_t positions = 0;
  std::vector<std::string> DateTexts;
  std::vector<std::string> ClockTexts;  // with milliseconds
  std::vector<std::string> ClockTextsNoMs;
  std::vector<std::optional<double>> Values;        // event value or a display file's minimum
  std::vector<std::optional<double>> SecondValues;  // a display file's maximum, shaped like Values
  const std::optional<double>& value(std::size_t position, std::size_t row) const {
    return Values[row * positions + position];
  }
  const std::optional<double>& secondValue(std::size_t position, std::size_t row) const {
    return SecondValues[row * positions + position];
  }
};

}  // namespace qm::bindings
