// Writes the seed corpora of the Vel fuzz targets with the test-file
// builder: display and event files of both layouts and every format byte,
// alarms, messages, batch blocks with and without texts, header groups and
// group records (one more than are kept), unknown and repeated directory
// entries, rings that wrap past unused slots, invalid and daylight-saving
// stamps, short and huge intervals, a damaged CRC, rings and tables cut by
// the end of the file and a cut header. Every target gets every seed: each
// library refuses the other's files in its own way.
//
//   vel_fuzz_seeds <corpus folder>   (one subfolder per target, made anew)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/vel_file_builder.h"

namespace {

using qm::readers::vel::test::extendedFile;
using qm::readers::vel::test::standardDisplay;
using qm::testsupport::buildVelFile;
using qm::testsupport::Image;
using qm::testsupport::VelFileDescription;
using qm::testsupport::VelFileKind;
using qm::testsupport::VelSection;

using Seeds = std::vector<std::pair<std::string, Image>>;

constexpr std::uint8_t kMillisecondUnit = 3;
constexpr std::size_t kKeptGroups = 23;

VelFileDescription ofKind(VelFileDescription d, VelFileKind kind) {
  d.kind = kind;
  return d;
}

// The standard sample's variations.
void addStandard(Seeds& seeds) {
  const auto add = [&](const std::string& name, const VelFileDescription& d) {
    seeds.emplace_back(name, buildVelFile(d).bytes);
  };
  const VelFileDescription display = standardDisplay();
  const VelFileDescription event = ofKind(display, VelFileKind::Event);
  add("standard-display.vds", display);
  add("standard-event.vev", event);

  VelFileDescription format21 = event;
  format21.formatByte = 0x21;
  format21.model = 0x01;
  add("standard-format-21.vev", format21);
  VelFileDescription format50 = display;
  format50.formatByte = 0x50;
  format50.model = 0x40;
  format50.tagSwitch = 1;
  add("standard-format-50.vds", format50);

  VelFileDescription bare = display;
  bare.alarms.clear();
  bare.messages.clear();
  bare.batch.reset();
  bare.groups.clear();
  add("standard-bare.vds", bare);
  VelFileDescription batchAfterAlarms = event;
  batchAfterAlarms.messages.clear();
  batchAfterAlarms.batch->texts = false;
  add("standard-batch-after-alarms.vev", batchAfterAlarms);

  VelFileDescription wrap = display;
  wrap.recordsKept = 14;
  wrap.oldestSlot = 12;
  add("standard-ring-wrap.vds", wrap);

  VelFileDescription invalid = event;
  invalid.triggerTime = qm::testsupport::invalidVelStamp();
  add("standard-invalid-trigger.vev", invalid);
  VelFileDescription summer = display;
  summer.triggerTime = qm::testsupport::calendarStamp(2024, 7, 1, 12, 0, 0, 2, true);
  add("standard-daylight-saving.vds", summer);
  VelFileDescription fast = event;
  fast.intervalUnit = kMillisecondUnit;
  fast.intervalValue = 100;  // under an eighth
  add("standard-short-interval.vev", fast);
  VelFileDescription late = display;
  late.triggerPosition = 3'000'000'000u;
  late.intervalValue = 30000;  // position x interval far past 32 bits
  add("standard-late-trigger.vds", late);

  const auto built = buildVelFile(display);
  seeds.emplace_back("standard-crc-damaged.vds", qm::testsupport::withFlippedByte(built.bytes, built.dataAt + 1));
  seeds.emplace_back("standard-ring-cut.vds",
                     qm::testsupport::truncatedAt(built.bytes, built.dataAt + 3 * built.recordSize + 1));
  seeds.emplace_back("standard-sections-cut.vds", qm::testsupport::truncatedAt(built.bytes, built.messagesAt + 20));
  seeds.emplace_back("standard-header-cut.vds", qm::testsupport::truncatedAt(built.bytes, 300));
}

// The extended sample's variations.
void addExtended(Seeds& seeds) {
  const auto add = [&](const std::string& name, const VelFileDescription& d) {
    seeds.emplace_back(name, buildVelFile(d).bytes);
  };
  const VelFileDescription event = extendedFile(VelFileKind::Event);
  const VelFileDescription display = extendedFile(VelFileKind::Display);
  add("extended-event.vev", event);
  add("extended-display.vds", display);

  // Batch texts, every group record and one more, an alarm entry that a
  // later one replaces, a repeated message entry and one of an unknown type.
  VelFileDescription full = display;
  full.batch->texts = true;
  full.batch->name = "Batch";
  full.batch->number = 4;
  full.batch->commentTime = qm::testsupport::calendarStamp(2024, 3, 2, 8, 30, 0, 1);
  while (full.groups.size() <= kKeptGroups) {
    auto group = full.groups[full.groups.size() % 3];
    group.name = "G" + std::to_string(full.groups.size());
    full.groups.push_back(group);
  }
  full.entriesBefore = {{.type = 0, .points = VelSection::Messages, .count = 1}};
  full.entriesAfter = {{.type = 99, .offset = 12, .count = 3},
                       {.type = 16, .points = VelSection::Messages, .count = 2}};
  add("extended-full.vds", full);

  VelFileDescription wrap = event;
  wrap.recordsKept = 9;
  wrap.oldestSlot = 7;
  wrap.intervalValue = 90;  // milliseconds: no eighth between records
  add("extended-ring-wrap.vev", wrap);
  VelFileDescription otherFormat = event;
  otherFormat.formatByte = 0x20;  // what only the extended connection query reads
  add("extended-format-20.vev", otherFormat);

  const auto built = buildVelFile(display);
  seeds.emplace_back("extended-crc-damaged.vds", qm::testsupport::withFlippedByte(built.bytes, built.channelsAt + 3));
  seeds.emplace_back("extended-ring-cut.vds",
                     qm::testsupport::truncatedAt(built.bytes, built.dataAt + 2 * built.recordSize + 3));
  seeds.emplace_back("extended-groups-cut.vds", qm::testsupport::truncatedAt(built.bytes, built.groupsAt + 60));
  seeds.emplace_back("extended-directory-cut.vds", qm::testsupport::truncatedAt(built.bytes, built.directoryAt + 20));
}

void writeCorpus(const std::filesystem::path& folder, const Seeds& seeds) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : seeds) qm::testsupport::writeImage(folder / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  Seeds seeds;
  addStandard(seeds);
  addExtended(seeds);
  const std::filesystem::path root = argv[1];
  for (const char* target : {"vel_standard_fuzz", "vel_extended_fuzz", "vel_front_fuzz"}) {
    writeCorpus(root / target, seeds);
  }
  return 0;
}
