// Writes the seed corpus of the Lumo fuzz target with the test builder:
// Lumo and Vel100P/200P images, event and display files, every block type,
// 16- and 32-bit channels, the "upKR" kind with its 52-byte messages, and
// versions 17 and 18 for the Teal build of the parser.
//
//   lumo_fuzz_seeds <corpus folder>   (one subfolder per target, made anew)
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "readers/dataimage/tests/sample_images.h"
#include "testsupport/damage.h"

namespace {

using namespace qm::testsupport;
using qm::readers::dataimage::test::everyBlockSpec;
using qm::readers::dataimage::test::plainSpec;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumo_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "lumo_reader_fuzz";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::string, DataImageSpec>> specs;
  specs.emplace_back("every_block_vel100p", everyBlockSpec());
  DataImageSpec lumo = everyBlockSpec();
  lumo.model = 0x21;
  lumo.fileKind = 0;
  specs.emplace_back("every_block_lumo2000_event", lumo);
  DataImageSpec kind70 = plainSpec();
  kind70.kind = 0x70;
  kind70.model = 0x20;
  DataImageMessage m;
  m.text = "kind 70";
  m.sample = 2;
  kind70.blocks = {{0x10, 1, messageRecord(m, 52)}, {0x41, 1, groupRecord({})}};
  specs.emplace_back("lumo1000_kind70", kind70);
  for (std::uint16_t version : {17, 18}) {
    DataImageSpec v = everyBlockSpec();
    v.version = version;
    specs.emplace_back("version" + std::to_string(version), v);
  }
  DataImageSpec empty = plainSpec();
  empty.records.clear();
  empty.model = 0x31;
  specs.emplace_back("vel200p_without_records", empty);
  for (const auto& [name, spec] : specs) writeImage(folder / (name + ".lds"), buildDataImage(spec).bytes);
  return 0;
}
