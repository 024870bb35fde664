// The channels and samples of the benchmarks' data images: numbered
// channels of the builder's defaults and values that change from record to
// record and from column to column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "testsupport/data_image_builder.h"

namespace qm::bench {

// Channels 0 to `channels` - 1.
inline void addNumberedChannels(testsupport::DataImageSpec& spec, std::size_t channels) {
  for (std::size_t c = 0; c < channels; ++c) {
    testsupport::DataImageChannel channel;
    channel.number = static_cast<std::int16_t>(c);
    spec.channels.push_back(channel);
  }
}

// `records` records of `columns` values each, spread over -2500 to 2499.
inline void addConversionSamples(testsupport::DataImageSpec& spec, std::int32_t records, std::size_t columns) {
  spec.records.resize(static_cast<std::size_t>(records));
  for (std::size_t r = 0; r < spec.records.size(); ++r) {
    auto& values = spec.records[r];
    values.resize(columns);
    for (std::size_t k = 0; k < columns; ++k) values[k] = static_cast<std::int32_t>((r * 7 + k * 13) % 5000) - 2500;
  }
}

// The display image the read benchmarks walk: `channels` channels with an
// alarm each from the first quarter of the `records` records to their half
// (in the long or short record form), minimum and maximum per channel, in
// a ring that wraps in the middle.
inline void addReadSamples(testsupport::DataImageSpec& spec, std::int32_t records, std::int32_t channels,
                           bool longAlarms) {
  std::vector<testsupport::DataImageAlarm> alarms;
  for (std::int16_t c = 0; c < channels; ++c) {
    testsupport::DataImageChannel channel;
    channel.number = c;
    spec.channels.push_back(channel);
    testsupport::DataImageAlarm alarm;
    alarm.channel = c;
    alarm.onSample = static_cast<std::uint32_t>(records / 4);
    alarm.offSample = static_cast<std::uint32_t>(records / 2);
    alarms.push_back(alarm);
  }
  spec.blocks = {{0x00, channels, testsupport::alarmRecords(alarms, longAlarms)}};
  const std::int32_t columns = 2 * channels;
  spec.records.resize(static_cast<std::size_t>(records));
  for (std::int32_t r = 0; r < records; ++r) {
    auto& values = spec.records[static_cast<std::size_t>(r)];
    values.resize(static_cast<std::size_t>(columns));
    for (std::int32_t k = 0; k < columns; ++k) values[static_cast<std::size_t>(k)] = (r + k) & 0x7FFF;
  }
  spec.ringStart = static_cast<std::uint32_t>(records / 2);
}

}  // namespace qm::bench
