// The Teal event recording of the benchmarks and memory measurements: a
// keyed container holding an event data block of 16-bit channels with one
// decimal, one value per channel, one record a second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/recording_samples.h"
#include "testsupport/teal_container_builder.h"

namespace qm::bench {

inline testsupport::TealContainerDescription tealEventRecording(std::int32_t records, std::size_t channels) {
  testsupport::DataImageSpec spec;
  spec.fileKind = 0;
  addNumberedChannels(spec, channels);
  addConversionSamples(spec, records, channels);
  testsupport::TealContainerDescription container;
  container.keyWord = 0x2468ACE1;
  container.blocks = {testsupport::tealBlock(testsupport::kTealEventBlock, testsupport::TealDataBody{std::move(spec)})};
  return container;
}

}  // namespace qm::bench
