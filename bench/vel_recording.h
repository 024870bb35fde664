// The Vel recordings the Vel conversion benchmarks read: event files of
// `records` records of kVelBenchChannels measuring channels (numbers 1 to 8,
// one decimal), one record a second, each size written once into a temporary
// folder that lives as long as the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "bench/conversion_bench_setup.h"
#include "testsupport/damage.h"
#include "testsupport/vel_file_builder.h"

namespace qm::bench {

inline constexpr std::size_t kVelBenchChannels = 8;

// The path of the event recording of `records` records.
inline const std::string& velEventRecording(std::uint32_t records) {
  static std::map<std::uint32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  qm::testsupport::VelFileDescription file;
  file.kind = qm::testsupport::VelFileKind::Event;
  for (std::size_t c = 0; c < kVelBenchChannels; ++c) {
    qm::testsupport::VelChannelDescription channel;
    channel.number = static_cast<std::int16_t>(c);
    channel.tag = "TI" + std::to_string(c + 1);
    channel.decimals = 1;
    file.channels.push_back(channel);
  }
  file.recordCount = records;
  file.value = [](std::uint32_t record, std::size_t column) {
    return static_cast<std::int32_t>((record * 7 + column * 13) % 5000) - 2500;
  };
  path = (benchFolder().path() / ("records" + std::to_string(records) + ".vev")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildVelFile(file).bytes);
  return path;
}

}  // namespace qm::bench
