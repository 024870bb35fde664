// The channel table of the families whose scale limits go into the sheet as
// regional number texts (Vel, Teal) and the headings channel 0 takes there.
#pragma once

#include <string>
#include <vector>

#include "app/engine/outputs/regional_number.h"
#include "app/template/template_family.h"

namespace qm::templates {

inline TemplateChannel textScaleHeadings() {
  return {0, "", "", "Color", 0, "Scale min", "Scale max", "Zone min", "Zone max", 0, 0};
}

// Name = tag, else the channel's name; zones stay empty.
template <class ChannelHead>
std::vector<TemplateChannel> textScaleChannelTable(const std::vector<ChannelHead>& heads, const std::string& decimal) {
  std::vector<TemplateChannel> table;
  table.reserve(heads.size());
  for (const auto& head : heads) {
    table.push_back({head.number, head.tag.empty() ? head.name : head.tag, head.unit, std::to_string(head.colour),
                     head.scaleKind, engine::regionalNumberText(head.scaleLow, decimal),
                     engine::regionalNumberText(head.scaleHigh, decimal), "", "", head.logLow, head.logHigh});
  }
  return table;
}

}  // namespace qm::templates
