/*
 * Each list entry becomes an Entry once, either an "ALL" mark or its leading channel number, and
 * every query scans those entries in list order: fkt_colpos does the matching, and fkt_showchannel
 * only tests its result for nonzero.
 */
#include "app/engine/frame/channel_selection.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/engine/outputs/regional_number.h"

namespace qm::engine {
namespace {

constexpr std::string_view kAll = "ALL";

bool isAll(std::string_view entry) {
  // The size check must come first, since std::equal with three iterators reads kAll for the
  // entry's whole length; "ALLE" or " ALL" never match.
  return entry.size() == kAll.size() &&
         std::equal(entry.begin(), entry.end(), kAll.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

// The whole number an entry begins with (after blanks, with an optional sign).
std::optional<std::int32_t> leadingNumber(std::string_view entry) {
  entry = trimmedBlanks(entry);
  // std::from_chars takes a minus sign but not a plus, so "+5" becomes channel 5 only through this
  // step.
  if (!entry.empty() && entry.front() == '+') entry.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
  if (error != std::errc() || end == entry.data()) return std::nullopt;
  return number;
}

}  // namespace

ChannelSelection::ChannelSelection(const std::vector<std::string>& channellist) {
  entries_.reserve(channellist.size());
  for (const auto& entry : channellist) {
    entries_.push_back(isAll(entry) ? Entry{true, std::nullopt} : Entry{false, leadingNumber(entry)});
  }
}

bool ChannelSelection::fkt_showchannel(std::int32_t iChannel) const {
  return fkt_colpos(iChannel, 1) != 0;
}

std::int32_t ChannelSelection::fkt_colpos(std::int32_t iChannel, std::int32_t iDefault) const {
  // Even under "ALL", channel 0 or a negative channel is never selected.
  if (iChannel <= 0) return 0;
  for (std::size_t j = 0; j < entries_.size(); ++j) {
    // The first matching entry decides: with {"ALL","3"} channel 3 gets iDefault, with {"3","ALL"}
    // it gets 1 and channel 5 gets iDefault.
    if (entries_[j].all) return iDefault;
    if (entries_[j].number == iChannel) return static_cast<std::int32_t>(j + 1);
  }
  return 0;
}

bool ChannelSelection::selectsAll() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.all; });
}

std::optional<std::int32_t> ChannelSelection::lastchannel() const {
  if (selectsAll()) return std::nullopt;
  std::int32_t last = 0;
  // An entry without a number counts as 0, so {"5","x","2"} gives 5.
  for (const auto& entry : entries_) last = std::max(last, entry.number.value_or(0));
  return last;
}

}  // namespace qm::engine
