// A file-information list that keeps what a summary writes into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/services/reports/list_sink.h"

namespace qm::bindings::test {

class RecordingList : public services::ListSink {
 public:
  void clear() override { lines.clear(); }
  void appendLine(const std::string& line) override { lines.push_back(line); }
  void setBackgroundColour(std::uint32_t c) override { colour = c; }
  std::size_t lineCount() const override { return lines.size(); }
  std::vector<std::string> lines;
  std::uint32_t colour = 0;
};

}  // namespace qm::bindings::test
