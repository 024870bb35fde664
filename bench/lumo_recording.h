// The Lumo display recording of the benchmarks and memory measurements: a
// Vel200P display file of 16-bit channels with one decimal, minimum and
// maximum per channel, one record a second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "testsupport/data_image_builder.h"

namespace qm::bench {

inline testsupport::DataImageSpec lumoDisplayRecording(std::int32_t records, std::size_t channels) {
  testsupport::DataImageSpec spec;
  spec.model = 0x31;
  spec.fileKind = 1;
  for (std::size_t c = 0; c < channels; ++c) {
    testsupport::DataImageChannel channel;
    channel.number = static_cast<std::int16_t>(c);
    spec.channels.push_back(channel);
  }
  const std::size_t valuesPerRecord = channels * 2;
  spec.records.resize(static_cast<std::size_t>(records));
  for (std::size_t r = 0; r < spec.records.size(); ++r) {
    auto& values = spec.records[r];
    values.resize(valuesPerRecord);
    for (std::size_t k = 0; k < valuesPerRecord; ++k) {
      values[k] = static_cast<std::int32_t>((r * 7 + k * 13) % 5000) - 2500;
    }
  }
  return spec;
}

}  // namespace qm::bench
