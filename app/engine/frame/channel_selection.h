// The selected-channels list ([userdefined] Channels split at "|"): which
// channels a converter writes, and in which output column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::engine {

class ChannelSelection {
 public:
  // Entries in list order: "ALL" in any letter case selects every channel;
  // any other entry the channel of its leading number ("07" is channel 7,
  // an entry without a leading number selects nothing).
  explicit ChannelSelection(const std::vector<std::string>& channellist);

  // True when the channel (from 1) is selected.
  bool fkt_showchannel(std::int32_t iChannel) const;
  // The channel's output position: its place in the list from 1, `iDefault`
  // when an "ALL" entry comes first, 0 when it is not selected.
  std::int32_t fkt_colpos(std::int32_t iChannel, std::int32_t iDefault) const;

  // Every channel of the file is selected.
  bool selectsAll() const;
  // The highest channel number listed, 0 when none; the rows of a file end
  // at that channel. Nothing when the list selects every channel: the rows
  // then go on to the file's last channel.
  std::optional<std::int32_t> lastchannel() const;

 private:
  struct Entry {
    bool all = false;
    std::optional<std::int32_t> number;
  };
  std::vector<Entry> entries_;
};

}  // namespace qm::engine
