// Writes the seed corpus of the Sorrel fuzz target with the test-file
// builder: both byte orders and time forms, event and display files, 2- and
// 4-byte and logarithmic channels, groups with marks, spare message slots,
// every extension section and an unknown one, alarms, and none at all; and
// block files with every block kind, plain and keyed.
//
//   sorrel_fuzz_seeds <corpus folder>   (one subfolder per target, made anew)
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/damage.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/sorrel_file_builder.h"

namespace {

using namespace qm::testsupport;

SorrelFileDescription full(Order order, std::uint16_t timeForm, SorrelFileKind kind) {
  SorrelFileDescription d = sorrelSample(4, 12);
  d.order = order;
  d.timeForm = timeForm;
  d.kind = kind;
  d.channels[1].flags = 0x4;
  d.channels[2].flags = 0x402;
  d.channels[3].number = 101;
  d.channels[0].initialStates = {1, 0, 0, 1};
  d.groups[0].marks = {{{1, 20}, {1, 80}, {0, 0}, {1, 5}}};
  SorrelMessage m;
  m.sample = 104;
  m.groupMask = 1;
  d.messages = {m};
  d.spareMessageSlots = 2;
  d.batch.present = 1;
  d.batch.name = "batch";
  SorrelAlarm on, off, every;
  on.sample = 102;
  off.sample = 106;
  off.status = 2;
  every.channel = 0xFFFF;
  every.sample = 108;
  d.alarms = {on, off, every};
  SorrelExtension host, tags, numbers, table, colours, unknown;
  host.type = SorrelExtension::Type::HostNames;
  host.hostNames = {"host"};
  tags.type = SorrelExtension::Type::TagList;
  tags.tags = {{0, 1, "tag"}, {1, 1, "math"}};
  numbers = tags;
  numbers.listKind = 2;
  table.type = SorrelExtension::Type::Descriptions;
  table.columnWidths = {24, 32, 8};
  table.rows = {{"title", "text", "x"}, {"t2", "x2"}};
  colours.type = SorrelExtension::Type::Colours;
  colours.colours = {0xFF, 0xFF00, 0, 0xFF0000};
  unknown.unknownBody = std::vector<std::uint8_t>(12, 0xAB);
  d.extensions = {host, unknown, tags, numbers, table, colours};
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorrel_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sorrel_reader_fuzz";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::string, Image>> seeds;
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint16_t timeForm : {0, 1}) {
      for (SorrelFileKind kind : {SorrelFileKind::Event, SorrelFileKind::Display}) {
        const std::string name = std::string(order == Order::Big ? "be" : "le") + "_form" + std::to_string(timeForm) +
                                 (kind == SorrelFileKind::Event ? "_event" : "_display");
        seeds.emplace_back(name, buildSorrelFixedFile(full(order, timeForm, kind)).bytes);
      }
    }
  }
  SorrelFileDescription bare = sorrelSample(1, 2);
  bare.withExtensions = false;
  seeds.emplace_back("no_extensions", buildSorrelFixedFile(bare).bytes);
  SorrelFileDescription empty = sorrelSample(0, 0);
  empty.groups.clear();
  seeds.emplace_back("empty", buildSorrelFixedFile(empty).bytes);
  for (const auto& [name, image] : seeds) writeImage(folder / (name + ".vad"), image);
  // Block files, plain and keyed, in both byte orders.
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t key : {0u, 0x5EED1234u}) {
      const std::string name = std::string("block_") + (order == Order::Big ? "be" : "le") + (key ? "_keyed" : "_plain");
      writeImage(folder / (name + ".vsd"), buildSorrelBlockFile(sorrelBlockSample(order, key)).bytes);
    }
  }
  return 0;
}
