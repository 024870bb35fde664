// The Lumo display recording of the benchmarks and memory measurements: a
// Vel200P display file of 16-bit channels with one decimal, minimum and
// maximum per channel, one record a second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/recording_samples.h"
#include "testsupport/data_image_builder.h"

namespace qm::bench {

inline testsupport::DataImageSpec lumoDisplayRecording(std::int32_t records, std::size_t channels) {
  testsupport::DataImageSpec spec;
  spec.model = 0x31;
  spec.fileKind = 1;
  addNumberedChannels(spec, channels);
  addConversionSamples(spec, records, channels * 2);
  return spec;
}

}  // namespace qm::bench
