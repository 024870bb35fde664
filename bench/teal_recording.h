// The Teal event recording of the benchmarks and memory measurements: a
// keyed container holding an event data block of 16-bit channels with one
// decimal, one value per channel, one record a second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "testsupport/teal_container_builder.h"

namespace qm::bench {

inline testsupport::TealContainerDescription tealEventRecording(std::int32_t records, std::size_t channels) {
  testsupport::DataImageSpec spec;
  spec.fileKind = 0;
  for (std::size_t c = 0; c < channels; ++c) {
    testsupport::DataImageChannel channel;
    channel.number = static_cast<std::int16_t>(c);
    spec.channels.push_back(channel);
  }
  spec.records.resize(static_cast<std::size_t>(records));
  for (std::size_t r = 0; r < spec.records.size(); ++r) {
    auto& values = spec.records[r];
    values.resize(channels);
    for (std::size_t k = 0; k < channels; ++k) values[k] = static_cast<std::int32_t>((r * 7 + k * 13) % 5000) - 2500;
  }
  testsupport::TealContainerDescription container;
  container.keyWord = 0x2468ACE1;
  container.blocks = {testsupport::tealBlock(testsupport::kTealEventBlock, testsupport::TealDataBody{std::move(spec)})};
  return container;
}

}  // namespace qm::bench
