/*
 * Pulls every block a QNGetMeasData read hands out and appends it to whole tables, so tests can
 * compare a full result at once. Each value column first gets the listed channel number, then one
 * cell per row. Each alarm column first gets an empty cell, then one cell per row.
 */
#include "app/bindings/qn/tests/qn_whole_tables.h"

namespace qm::bindings::test {

QNWholeTables readAll(DllQNFileAccess& binding, std::uint32_t hFile, const std::string& FileName,
                      const QNMeasRequest& request) {
  QNWholeTables whole;
  const std::size_t positions = request.ChannelNumbers.size();
  whole.Values.resize(positions);
  whole.AlarmTexts.resize(positions, {std::string()});
  // Element 0 is the listed channel number read with std::stod, which throws unless the text
  // starts with a number.
  for (std::size_t p = 0; p < positions; ++p) whole.Values[p].push_back(std::stod(request.ChannelNumbers[p]));
  QNMeasData data = binding.QNGetMeasData(hFile, FileName, request);
  QNMeasTables block;
  while (data.next(block)) {
    whole.blockRows.push_back(block.rows);
    // Time texts are appended block after block. A table that was not asked for is empty in every
    // block and stays empty.
    for (auto [all, part] : {std::pair{&whole.DateTexts, &block.DateTexts}, {&whole.ClockTexts, &block.ClockTexts},
                             {&whole.ClockTextsNoMs, &block.ClockTextsNoMs}, {&whole.MsTexts, &block.MsTexts}}) {
      all->insert(all->end(), part->begin(), part->end());
    }
    for (std::size_t r = 0; r < block.rows; ++r) {
      for (std::size_t p = 0; p < positions; ++p) {
        whole.Values[p].push_back(block.value(p, r));
        // A block's alarm texts run row by row, at index r * positions + p. A block without them
        // adds empty strings, so each alarm column stays as long as its value column.
        whole.AlarmTexts[p].emplace_back(block.AlarmTexts.empty() ? "" : block.AlarmTexts[r * positions + p]);
      }
    }
  }
  return whole;
}

}  // namespace qm::bindings::test
