// The records the QN binding hands to its callers. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values of
// an earlier record or file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::bindings {

// The header of a QN file.
struct QNFileInfo {
  std::int32_t crcstatus = 0;  // the QN library keeps no checksum state: always 0
  std::string filetype;        // "DATA" or "UNKNOWN"
  std::string recordertype;    // the same text as creator
  std::string serialno;        // the serial of every unit, joined by "; "
  std::string filestatus;
  std::string post;
  std::string filemessage;
  std::int32_t measchannelcount = 0;
  std::int32_t maxdatacount = 0;  // the largest data count of the channels' FIFOs
  std::string validdatacount;     // the data count of the first channel of each run in samplerate
  // Without channels, samplerate and the counts are those of unit 0, FIFO 0.
  std::string startdate;
  std::string enddate;
  std::string samplerate;  // the runs of equal sampling intervals in ms, in channel order, joined by "; "
  std::string startreason;
  std::string stopreason;
  std::string creator;
  std::int32_t groupcount = 0;
  std::int32_t groupchannels = 0;  // always 0
  std::string groupname;           // the display-group names joined by " - "
  std::int32_t alarmcount = 0;     // the QN header has no alarm count: always 0
  std::int32_t eventcount = 0;     // the mark count
  std::int32_t unitnum = 0;
  std::string startclock;  // with milliseconds
  std::string endclock;
};

// One channel record.
struct QNChannelInfo {
  std::int16_t number = 0;  // the record's number field plus 1
  std::string comment;
  std::string tag;
  std::string unit;
  std::int32_t kind = 0;  // low byte: value width 2 or 4; bit 0x100: 4-byte float
  std::int32_t decimals = 0;
  std::int32_t colour = 0;  // QN channel records carry no colour: always 0
  double scaleMin = 0;
  double scaleMax = 0;
  double originMin = 0;
  double originMax = 0;
  double rangeMin = 0;
  double rangeMax = 0;
};

// One alarm setting of a channel.
struct QNAlarmSetting {
  std::int32_t channel = 0;  // the channel index asked for plus 1
  std::string typeText;
  std::string typeShort;
  double onValue = 0;
  double offValue = 0;
};

// One mark; its time is not handed out.
struct QNMark {
  std::int32_t colour = 0;
  std::string kindText;
  std::int16_t group = 0;
  std::string text;
};

// The tables of QNGetMeasData a caller reads; the others stay empty.
struct QNMeasTableChoice {
  bool DateTexts = true;
  bool ClockTexts = true;  // with milliseconds
  bool ClockTextsNoMs = true;
  bool MsTexts = true;
  bool AlarmTexts = true;  // also only when the file keeps alarm data
};

// What QNGetMeasData reads: the listed channels, as the caller took them from
// QNGetInfo and QNGetChDataInfo.
struct QNMeasRequest {
  std::vector<std::string> ChannelNumbers;  // per list position: a channel number (record number plus 1)
  std::int32_t Count = 0;                   // samples wanted per channel: maxdatacount
  std::vector<std::int32_t> Decimals;       // per list position
  std::vector<std::int32_t> Kinds;          // per list position: the channel kind word
  // Per list position: the channel is shown. A hidden channel's values are
  // not read and its FIFO adds no rows; positions beyond the end are shown.
  std::vector<bool> Shown;
  std::string recordertype;       // "Wexa" in it: sample times are computed from the start and each FIFO's interval
  std::int64_t startMsOfDay = 0;  // fkt_DateTimeToMsec of startclock
  std::string startdate;
  QNMeasTableChoice tables;
};

// One block of the rows QNGetMeasData reads: one row per time of the shown
// channels' FIFOs (each FIFO up to Count samples), in time order; a time
// that several FIFOs share is one row. Without a shown channel the rows are
// those of the first listed channel's FIFO, without a listed channel those of
// unit 0, FIFO 0.
struct QNMeasTables {
  std::size_t rows = 0;
  std::size_t positions = 0;  // the listed channels
  // Per row, each as the request chose it.
  std::vector<std::string> DateTexts;
  std::vector<std::string> ClockTexts;  // with milliseconds
  std::vector<std::string> ClockTextsNoMs;
  std::vector<std::string> MsTexts;
  // Row after row, one cell per list position; integer values scaled by
  // their decimals. Empty where the channel's FIFO has no sample at the row's
  // time, or nothing was read.
  std::vector<std::optional<double>> Values;
  // Shaped like Values: the short alarm text of each sample.
  std::vector<std::string_view> AlarmTexts;

  const std::optional<double>& value(std::size_t position, std::size_t row) const {
    return Values[row * positions + position];
  }
};

}  // namespace qm::bindings
