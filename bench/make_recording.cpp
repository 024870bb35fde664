// Writes a large recording for the memory measurement of a conversion
// (bench/conversion_memory.sh), from the benchmarks' own recordings.
//
//   qm_make_recording lumo|teal <path> <records>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "bench/lumo_recording.h"
#include "bench/teal_recording.h"
#include "testsupport/damage.h"

namespace {

// Channel counts for the two kinds of recording. The Lumo image keeps two values per channel
// (minimum and maximum), so 8 channels give 16 columns.
constexpr std::size_t kLumoChannels = 8;
constexpr std::size_t kTealChannels = 8;

int usage() {
  std::cerr << "usage: qm_make_recording lumo|teal <path> <records>\n";
  return 2;
}

}  // namespace

// Exits with 2 and the usage line on any bad argument, and with 0 once the file is written.
int main(int argc, char** argv) {
  // argv[1] is read only when there are exactly three arguments; any other count leaves the family
  // empty, so the next line returns before argv[3] is touched.
  const std::string_view family = argc == 4 ? argv[1] : "";
  if (family != "lumo" && family != "teal") return usage();
  std::int32_t records = 0;
  const std::string_view count(argv[3]);
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), records);
  // A count with trailing text such as "12x" stops `end` before the last character and is
  // rejected, and so is a count below 1.
  if (error != std::errc() || end != count.data() + count.size() || records < 1) return usage();
  if (family == "teal") {
    qm::testsupport::writeTealContainer(argv[2], qm::bench::tealEventRecording(records, kTealChannels));
  } else {
    const auto image = qm::testsupport::buildDataImage(qm::bench::lumoDisplayRecording(records, kLumoChannels));
    qm::testsupport::writeImage(argv[2], image.bytes);
  }
  return 0;
}
