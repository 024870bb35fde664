// The QN recordings the QN benchmarks read: `scans` scans of kQnBenchChannels
// 2-byte channels with one decimal, ten scans a second, each size written
// once into a temporary folder that lives as long as the program.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "bench/conversion_bench_setup.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

namespace qm::bench {

inline constexpr std::uint32_t kQnBenchChannels = 8;

inline constexpr std::int32_t kQnBenchStart = 1716555909;

// The path of the recording of `scans` scans.
inline const std::string& qnRecording(std::uint32_t scans) {
  static std::map<std::uint32_t, std::string> paths;
  auto& path = paths[scans];
  if (!path.empty()) return path;
  qm::testsupport::QnFileDescription file;
  file.startEndTime = {kQnBenchStart, 0, kQnBenchStart + static_cast<std::int32_t>(scans / 10), 0};
  for (std::uint32_t c = 0; c < kQnBenchChannels; ++c) {
    qm::testsupport::QnChannelDescription channel;
    channel.tag = "CH" + std::to_string(c + 1);
    channel.word4 = c;
    channel.word76 = 1;
    channel.position = c;
    file.channels.push_back(channel);
  }
  qm::testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 100;
  fifo.scans.resize(scans);
  for (std::uint32_t i = 0; i < scans; ++i) {
    auto& scan = fifo.scans[i];
    scan.seconds = kQnBenchStart + static_cast<std::int32_t>(i / 10);
    scan.milliseconds = static_cast<std::int32_t>(i % 10) * 100;
    for (std::uint32_t c = 0; c < kQnBenchChannels; ++c) scan.slots.push_back({0, (i * 7 + c * 13) % 5000});
  }
  file.units = {{.serialNumber = 1, .fifos = {fifo}}};
  path = (benchFolder() / ("scans" + std::to_string(scans) + ".qnd")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildQnFile(file).bytes);
  return path;
}

}  // namespace qm::bench
