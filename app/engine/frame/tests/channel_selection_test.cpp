/*
 * Checks how a ChannelSelection built from a list of text entries decides which channels are
 * shown, where each one lands and which channel counts as last. Each case builds one selection,
 * then checks every listed channel twice: fkt_showchannel against a nonzero expected position, and
 * fkt_colpos with kDefault as fallback against the position itself. After that it compares
 * lastchannel.
 */
#include "app/engine/frame/channel_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::engine {
namespace {

// Place that fkt_colpos is expected to give channels picked by an "ALL" entry rather than by
// number. It lies past every numbered place in the cases, so it cannot be mistaken for one.
constexpr std::int32_t kDefault = 9;

struct Expectation {
  std::int32_t channel;
  std::int32_t position;  // fkt_colpos with kDefault; 0: not shown
};

struct Case {
  const char* label;
  std::vector<std::string> list;
  std::vector<Expectation> channels;
  // nullopt wherever the list holds an ALL entry in either case. Otherwise the cases expect 3 for
  // "3|1", 7 for "07|x| 4b" and 0 when no channel is selected.
  std::optional<std::int32_t> lastchannel;
};

TEST(ChannelSelection, ListsSelectChannelsAndTheirPlaces) {
  const std::vector<Case> cases = {
      {"3|1", {"3", "1"}, {{1, 2}, {3, 1}, {2, 0}}, 3},
      {"2|ALL", {"2", "ALL"}, {{2, 1}, {1, kDefault}, {5, kDefault}}, std::nullopt},
      {"all in any case, beyond channel 60", {"all"}, {{1, kDefault}, {60, kDefault}, {61, kDefault}}, std::nullopt},
      {"empty", {}, {{1, 0}, {2, 0}}, 0},
      {"leading numbers", {"07", "x", " 4b"}, {{7, 1}, {4, 3}, {0, 0}}, 7},
      {"channel 0 and below never", {"0", "-1"}, {{0, 0}, {-1, 0}}, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const ChannelSelection selection(test.list);
    for (const auto& expected : test.channels) {
      SCOPED_TRACE(expected.channel);
      // A channel counts as shown exactly when it has a nonzero position, so the two calls must
      // agree for every channel.
      EXPECT_EQ(expected.position != 0, selection.fkt_showchannel(expected.channel));
      EXPECT_EQ(expected.position, selection.fkt_colpos(expected.channel, kDefault));
    }
    EXPECT_EQ(test.lastchannel, selection.lastchannel());
  }
}

}  // namespace
}  // namespace qm::engine
