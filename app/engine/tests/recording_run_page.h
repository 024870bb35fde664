// The run page as the status lines reach it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/services/reports/status_page.h"

namespace qm::engine::testing {

// Acts as the status page and its own list sink, so every line appended through lst_status lands
// in lines, while focus, event and colour calls do nothing.
class RecordingRunPage : public services::StatusPage, public services::ListSink {
 public:
  void focusWindow() override {}
  ListSink& lst_status() override { return *this; }
  void processPendingEvents() override {}
  void clear() override { lines.clear(); }
  void appendLine(const std::string& line) override { lines.push_back(line); }
  void setBackgroundColour(std::uint32_t) override {}
  std::size_t lineCount() const override { return lines.size(); }

  // How many lines hold `text`.
  std::ptrdiff_t linesWith(const std::string& text) const {
    // A line counts once however often the text occurs in it, and an empty text matches every
    // line.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  std::vector<std::string> lines;
};

}  // namespace qm::engine::testing
