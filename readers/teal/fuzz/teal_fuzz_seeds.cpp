// Writes the seed corpus of the Teal fuzz target with the test builder:
// containers of both kinds with every block type, plain and keyed, both
// entry forms of the signature information and the log, combine information
// over two file blocks, display and event data of versions 16 to 18, and a
// configuration file.
//
//   teal_fuzz_seeds <corpus folder>   (one subfolder per target, made anew)
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/teal_container_builder.h"

namespace {

using namespace qm::testsupport;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: teal_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "teal_reader_fuzz";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::string, TealContainerDescription>> seeds;
  seeds.emplace_back("every_block_plain", tealContainerSample(0));
  seeds.emplace_back("every_block_keyed", tealContainerSample(0x5EEDF00D));
  seeds.emplace_back("every_block_kind1", tealContainerSample(0, '1'));

  TealContainerDescription forms = tealContainerSample(0);
  forms.blocks[0].body = tealSignatureInfoSample(true);
  forms.blocks[2].body = tealLogSample(false);
  forms.blocks[7].body = tealCombineSample(2);
  forms.info.size = 44;
  seeds.emplace_back("long_signins_short_log_two_file_blocks", forms);

  for (std::uint16_t version : {17, 18}) {
    for (bool display : {false, true}) {
      TealContainerDescription d = tealContainerSample(0);
      d.blocks[3].type = display ? kTealDisplayBlock : kTealEventBlock;
      d.blocks[3].body = TealDataBody{tealDataImageSample(version, display, 40)};
      seeds.emplace_back("version" + std::to_string(version) + (display ? "_display" : "_event"), d);
    }
  }
  seeds.emplace_back("configuration_file", tealConfigFile(tealConfigSample()));
  seeds.emplace_back("configuration_file_keyed", tealConfigFile(tealConfigSample(), '1', "TLCONFIG00000002", 7, 0x77));
  for (const auto& [name, description] : seeds) writeImage(folder / (name + ".vbe"), buildTealContainer(description).bytes);
  return 0;
}
