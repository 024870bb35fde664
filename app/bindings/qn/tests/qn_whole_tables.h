// All rows of a QNGetMeasData read, gathered from its blocks into whole
// tables, so that tests can state a read's result at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/bindings/qn/qn_binding.h"

namespace qm::bindings::test {

struct QNWholeTables {
  std::vector<std::string> DateTexts;  // per row
  std::vector<std::string> ClockTexts;
  std::vector<std::string> ClockTextsNoMs;
  std::vector<std::string> MsTexts;
  // Per list position: element 0 the channel number as listed, element r + 1
  // row r's value.
  std::vector<std::vector<std::optional<double>>> Values;
  // Per list position, element r + 1: row r's alarm text.
  std::vector<std::vector<std::string>> AlarmTexts;
  std::vector<std::size_t> blockRows;  // the rows of each block handed out
};

QNWholeTables readAll(DllQNFileAccess& binding, std::uint32_t hFile, const std::string& FileName,
                      const QNMeasRequest& request);

}  // namespace qm::bindings::test
