// The lookups and writes of named template cells on the workbook that
// ExcelSession has open. A key's anchor is the top-left cell of the name that
// is the key itself on sheet 1 or "qmk" + sheet number + key on that sheet;
// anchors on hidden sheets are passed over. Every procedure answers false at
// once when the office has gone (see ExcelSession::lose); a step the office
// refuses is skipped, and a refused cell write is kept in
// ExcelSession::refusedwrite. The office may gather writes and take them with
// a later call: whoever ends a run of writes sends it (sendGatheredWrites),
// so that its refusal counts as a refused write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/template/excel_session.h"

namespace qm::templates {

// Writes value into every cell of every name that takes the key (see
// nameTakesKey), on any sheet, sends them and removes those cells' comments.
bool fkt_excelinsertname(ExcelSession& excel, const std::string& key, const platform::SheetValue& value);

// The key's anchor: a sheet anchor wins, the lowest sheet first; the plain
// anchor counts when no sheet has one. Sets sheet to -1 when there is none,
// leaving row and column as they were. The plain anchor and the winning
// sheet anchor lose their comments.
bool fkt_excelfindname(ExcelSession& excel, const std::string& key, std::int32_t& row, std::int32_t& column,
                       std::int32_t& sheet);

// Writes value into the anchor cell when rowOffset is 0 or less, else into
// the cell rowOffset - 1 rows below and columnOffset columns right of it.
// True when the cell was written; false for row or sheet 0 or less, a hidden
// sheet, a cell beyond the sheet or a lost office.
bool fkt_excelinsertfest(ExcelSession& excel, std::int32_t row, std::int32_t column, const platform::SheetValue& value,
                         std::int32_t rowOffset, std::int32_t columnOffset, std::int32_t sheet);

// A key's anchor as fkt_excelfindname gives it; sheet -1 when the key has
// none.
struct CellAnchor {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t sheet = -1;
};

// The anchor of the key (fkt_excelfindname).
std::optional<CellAnchor> findAnchor(ExcelSession& excel, const std::string& key);

// An anchor with the name that marks it.
struct NamedAnchor {
  std::string name;
  bool plain = false;  // the key itself on sheet 1, not a "qmk" name
  CellAnchor cell;
};

// fkt_excelinsertfest on an anchor that fkt_excelfindname found, which lies
// on a visible sheet: the write goes without a look at the sheet, so that a
// run of writes reaches the office as one block.
bool writeAtAnchor(ExcelSession& excel, const CellAnchor& anchor, const platform::SheetValue& value,
                   std::int32_t rowOffset, std::int32_t columnOffset);
// The same on an anchor of anchorsOf; a lost office's status line names it.
bool writeAtAnchor(ExcelSession& excel, const NamedAnchor& anchor, const platform::SheetValue& value,
                   std::int32_t rowOffset, std::int32_t columnOffset);

// Hands the writes gathered so far to the office as one block; a refusal
// counts as a refused write. False only when the office has gone, `what`
// leading its status line.
bool sendGatheredWrites(ExcelSession& excel, const std::string& what);

// Every anchor of the key on a visible sheet: the plain one first, then the
// sheet anchors in sheet order. Nothing when the office has gone.
std::optional<std::vector<NamedAnchor>> anchorsOf(ExcelSession& excel, const std::string& key);

// Removes the comments of the anchor's column from its row through `rows`
// rows, in one call. False only when the office has gone.
bool removeCommentsBelow(ExcelSession& excel, const NamedAnchor& anchor, std::int32_t rows);

}  // namespace qm::templates
