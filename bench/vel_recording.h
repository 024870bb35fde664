// The Vel recordings the Vel conversion benchmarks read: event files of
// `records` records of kVelBenchChannels measuring channels (numbers 1 to 8,
// one decimal), one record a second, with `alarms` alarms and `messages`
// messages spread over the records, each kind written once into a temporary
// folder that lives as long as the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <string>

#include "bench/conversion_bench_setup.h"
#include "testsupport/damage.h"
#include "testsupport/vel_file_builder.h"

namespace qm::bench {

inline constexpr std::size_t kVelBenchChannels = 8;

// The path of the event recording of `records` records, `alarms` alarms and
// `messages` messages.
inline const std::string& velEventRecording(std::uint32_t records, std::uint16_t alarms = 0,
                                            std::uint16_t messages = 0) {
  static std::map<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>, std::string> paths;
  auto& path = paths[{records, alarms, messages}];
  if (!path.empty()) return path;
  qm::testsupport::VelFileDescription file;
  file.kind = qm::testsupport::VelFileKind::Event;
  // The standard layout's sections end within 64 KiB, a few thousand list
  // entries; the extended one places them by 32-bit offsets.
  if (alarms > 0 || messages > 0) file.layout = qm::testsupport::VelLayoutKind::Extended;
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
  // Every second alarm ends two records after its start.
  for (std::uint32_t k = 0; k < alarms; ++k) {
    qm::testsupport::VelAlarmDescription alarm;
    alarm.channel = static_cast<std::int16_t>(k % kVelBenchChannels);
    alarm.level = static_cast<std::int8_t>(k % 4);
    alarm.type = static_cast<std::int8_t>(1 + k % 8);
    alarm.onRecord = static_cast<std::uint32_t>(1 + std::uint64_t{k} * records / alarms);
    if (k % 2 == 0) alarm.offRecord = alarm.onRecord + 2;
    file.alarms.push_back(alarm);
  }
  for (std::uint32_t k = 0; k < messages; ++k) {
    qm::testsupport::VelMessageDescription message;
    message.text = "Message " + std::to_string(k);
    message.user = "Operator";
    message.record = static_cast<std::uint32_t>(1 + std::uint64_t{k} * records / messages);
    message.number = static_cast<std::int8_t>(k % 100);
    file.messages.push_back(message);
  }
  path = (benchFolder().path() / ("records" + std::to_string(records) + "-" + std::to_string(alarms) + "-" +
                                  std::to_string(messages) + ".vev"))
             .string();
  qm::testsupport::writeImage(path, qm::testsupport::buildVelFile(file).bytes);
  return path;
}

}  // namespace qm::bench
