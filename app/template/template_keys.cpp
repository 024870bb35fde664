#include "app/template/template_keys.h"

#include <algorithm>
#include <array>

#include "platform/text/ascii_case.h"

namespace qm::templates {
namespace {

// The keys of single values that end with another key; a name ending with
// one of them belongs to it alone.
constexpr std::array<std::string_view, 4> kLongerKeys{"alstarttime", "alendtime", "ctrleventcount", "pveventcount"};

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && platform::equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

bool nameTakesKey(std::string_view name, std::string_view key) {
  if (key.empty() || !endsWithIgnoringCase(name, key)) return false;
  return std::none_of(kLongerKeys.begin(), kLongerKeys.end(), [&](std::string_view longer) {
    return longer.size() > key.size() && endsWithIgnoringCase(longer, key) && endsWithIgnoringCase(name, longer);
  });
}

}  // namespace qm::templates
