// The recordings the Vel tests read, described once and built by the
// test-file builder, and the files they are written to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "testsupport/vel_file_builder.h"

namespace qm::readers::vel::test {

// Trigger time of the samples, 2024-03-01 12:00:00 UTC, and its eighths.
inline constexpr std::int32_t kTriggerSeconds = 1709294400;
inline constexpr std::int32_t kTriggerEighths = 4;

// Standard display file of 10 kept records out of 25 written (the oldest in
// slot 4), 2 s apart, trigger record 3. Channels: 0 "TI101" (number 0,
// measuring, unit "^C", 1 decimal, scale -100..1000 over zone 0..100),
// 1 "FQ200" (number 30, math), 2 (number 5, logarithmic 10^-2..10^3).
// Alarms: channel 0 level 0 records 18-20 and 23-24, channel 30 level 2
// from before the first to the end, channel 59 (not in the table). Two
// messages, a batch block with texts, two groups.
testsupport::VelFileDescription standardDisplay();

// Extended-channel file of the given kind: channels 150 (external), 99
// (measuring), 269 (math), 300 and -3 (outside the map) at scattered value
// offsets; 6 records, oldest in slot 2; alarms of channels 269, 300, 150;
// two messages; a batch block without texts; groups 0 "Line A" (in use),
// 1 (not in use), 2 "Line C".
testsupport::VelFileDescription extendedFile(testsupport::VelFileKind kind);

// The value of a column of a sample record, as the samples write it.
std::int32_t sampleValue(std::uint32_t record, std::size_t column);

// Writes a built file to `path` and returns the path as text.
std::string writeFile(const std::filesystem::path& path, const testsupport::VelFileDescription& recording);

}  // namespace qm::readers::vel::test
