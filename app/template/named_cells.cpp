/*
 * Finds and writes template cells marked by defined names in the open workbook, through
 * ExcelSession's office calls. Every office result is checked the same way: a Lost status goes to
 * ExcelSession::lose and ends the procedure, while a refusal is either recorded with refuseWrite
 * or passed over. anchorsOf gathers the candidate anchors, and fkt_excelfindname picks one and
 * clears comments. writeAtAnchor and fkt_excelinsertfest write at offsets from an anchor, and
 * sendGatheredWrites flushes what the office has queued.
 */
#include "app/template/named_cells.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "app/template/template_keys.h"
#include "platform/text/ascii_case.h"

namespace qm::templates {
namespace {

using platform::CallResult;
using platform::CallStatus;
using platform::CellPosition;
using platform::CellRange;
using platform::DefinedName;
using platform::SheetValue;

// The lost-office label for anchor writes that carry no name of their own.
constexpr const char* kInsertFest = "fkt_excelinsertfest";

// Applies the lost rule when the call found the office gone.
bool lostIn(ExcelSession& excel, const std::string& what, const CallResult& result) {
  // Returns false for ok and refused results, so the caller carries on. True means lose has
  // already been called and the caller must stop.
  if (result.status != CallStatus::Lost) return false;
  excel.lose(what, result);
  return true;
}

// False when the cell was not written.
bool writeCell(ExcelSession& excel, const std::string& what, const CellPosition& cell, const SheetValue& value) {
  const auto result = excel.excelapp->write(cell, value);
  if (lostIn(excel, what, result)) return false;
  // A refused write is recorded with the session and answered false. Whether to stop is the
  // caller's choice: fkt_excelinsertname goes on unless the office is no longer running.
  if (!result.ok()) {
    excel.refuseWrite(result);
    return false;
  }
  return true;
}

// False only when the office has gone; a refusal is skipped.
bool removeComment(ExcelSession& excel, const std::string& what, const CellPosition& cell) {
  return !lostIn(excel, what, excel.excelapp->removeComment(cell));
}

bool removeComments(ExcelSession& excel, const std::string& what, const CellRange& cells) {
  return !lostIn(excel, what, excel.excelapp->removeComments(cells));
}

// The cell at the offsets from an anchor; nothing when it lies outside the
// 32-bit range.
std::optional<CellPosition> targetCell(std::int32_t sheet, std::int32_t row, std::int32_t column,
                                       std::int32_t rowOffset, std::int32_t columnOffset) {
  // A row offset of 0 or less means the anchor cell itself, and the column offset is then ignored.
  // Otherwise offset 1 is the anchor's own row: anchor row 5 with rowOffset 3 and columnOffset 2
  // gives row 5+3-1 = 7, two columns right.
  if (rowOffset <= 0) return CellPosition{sheet, row, column};
  // Summed in 64 bits so that a large row or offset cannot overflow before the range check below.
  const std::int64_t targetRow = std::int64_t{row} + rowOffset - 1;
  const std::int64_t targetColumn = std::int64_t{column} + columnOffset;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  if (targetRow > kMax || targetRow < kMin || targetColumn > kMax || targetColumn < kMin) return std::nullopt;
  return CellPosition{sheet, static_cast<int>(targetRow), static_cast<int>(targetColumn)};
}

// The one write at an anchor; `what` names it in a lost office's status line.
bool writeAt(ExcelSession& excel, const std::string& what, const CellAnchor& anchor, const SheetValue& value,
             std::int32_t rowOffset, std::int32_t columnOffset) {
  // No visibility check here, unlike fkt_excelinsertfest. An anchor with row or sheet 0 or less,
  // such as sheet -1 for a key not found, writes nothing.
  if (anchor.row <= 0 || anchor.sheet <= 0 || !excel.running()) return false;
  const auto cell = targetCell(anchor.sheet, anchor.row, anchor.column, rowOffset, columnOffset);
  return cell && writeCell(excel, what, *cell, value);
}

}  // namespace

// The name list and sheet count are fetched once. If either call was refused, the answer is an
// empty list and not nothing, so callers can tell "no anchors" from "office gone".
std::optional<std::vector<NamedAnchor>> anchorsOf(ExcelSession& excel, const std::string& key) {
  if (!excel.running()) return std::nullopt;
  const auto names = excel.names();
  if (lostIn(excel, key, names.result)) return std::nullopt;
  const auto count = excel.excelapp->sheetCount();
  if (lostIn(excel, key, count.result)) return std::nullopt;
  std::vector<NamedAnchor> anchors;
  if (!names.ok() || !count.ok()) return anchors;

  // False when the office has gone.
  const auto look = [&](const std::string& name, int sheet, bool plain) {
    // Case is ignored, and only names whose range lies on the sheet being checked count. The first
    // such match wins, and its top-left cell becomes the anchor.
    const auto found = std::find_if(names.value.begin(), names.value.end(), [&](const DefinedName& item) {
      return item.cells.sheet == sheet && platform::equalsIgnoringCase(item.name, name);
    });
    if (found == names.value.end()) return true;
    const auto visible = excel.excelapp->sheetVisible(sheet);
    if (lostIn(excel, name, visible.result)) return false;
    // A refused visibility query is treated like a hidden sheet: the anchor is dropped and the
    // search goes on.
    if (visible.ok() && visible.value) {
      anchors.push_back({name, plain, {found->cells.firstRow, found->cells.firstColumn, sheet}});
    }
    return true;
  };
  // The plain key is looked up on sheet 1 only. For example, key "batchname" on sheet 3 is then
  // looked up as "qmk3batchname".
  if (!look(key, 1, true)) return std::nullopt;
  for (int sheet = 1; sheet <= count.value; ++sheet) {
    if (!look("qmk" + std::to_string(sheet) + key, sheet, false)) return std::nullopt;
  }
  return anchors;
}

bool fkt_excelinsertname(ExcelSession& excel, const std::string& key, const SheetValue& value) {
  if (!excel.running()) return false;
  const auto names = excel.names();
  if (lostIn(excel, key, names.result)) return false;
  // A refused name list writes nothing and still counts as success.
  if (!names.ok()) return true;
  std::vector<const DefinedName*> targets;
  for (const auto& name : names.value) {
    if (!nameTakesKey(name.name, key)) continue;
    targets.push_back(&name);
    const auto& cells = name.cells;
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
      for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
        // A failed cell write ends the procedure only when the office is no longer running; a
        // refused cell is skipped and the remaining cells are tried.
        if (!writeCell(excel, name.name, {cells.sheet, row, column}, value) && !excel.running()) return false;
      }
    }
  }
  // With no matching names nothing was queued, so neither a flush nor a comment removal is sent.
  if (targets.empty()) return true;
  // The comment removals would carry the writes unseen: they go first.
  if (!sendGatheredWrites(excel, key)) return false;
  for (const DefinedName* name : targets) {
    if (!removeComments(excel, name->name, name->cells)) return false;
  }
  return true;
}

bool fkt_excelfindname(ExcelSession& excel, const std::string& key, std::int32_t& row, std::int32_t& column,
                       std::int32_t& sheet) {
  // Set before anything else, so a false return before any anchor is taken leaves sheet at -1. row
  // and column keep the caller's values until an anchor is taken.
  sheet = -1;
  if (!excel.running()) return false;
  const auto anchors = anchorsOf(excel, key);
  if (!anchors) return false;
  const auto take = [&](const NamedAnchor& anchor) {
    row = anchor.cell.row;
    column = anchor.cell.column;
    sheet = anchor.cell.sheet;
    return removeComment(excel, anchor.name, {sheet, row, column});
  };
  // The plain anchor is taken first and loses its comment even when a sheet
  // anchor wins after it.
  if (!anchors->empty() && anchors->front().plain && !take(anchors->front())) return false;
  const auto sheetAnchor =
      std::find_if(anchors->begin(), anchors->end(), [](const NamedAnchor& anchor) { return !anchor.plain; });
  // With no sheet anchor, the plain anchor's cell stands, or sheet stays -1, and the answer is
  // true. If a plain anchor and a "qmk2" anchor both exist, the outputs end as the sheet 2
  // anchor's cell.
  return sheetAnchor == anchors->end() || take(*sheetAnchor);
}

bool fkt_excelinsertfest(ExcelSession& excel, std::int32_t row, std::int32_t column, const SheetValue& value,
                         std::int32_t rowOffset, std::int32_t columnOffset, std::int32_t sheet) {
  if (row <= 0 || sheet <= 0 || !excel.running()) return false;
  const auto visible = excel.excelapp->sheetVisible(sheet);
  // A hidden sheet or a refused visibility query returns false without writing; writeAtAnchor
  // skips this query.
  if (lostIn(excel, kInsertFest, visible.result) || !visible.ok() || !visible.value) return false;
  return writeAtAnchor(excel, {row, column, sheet}, value, rowOffset, columnOffset);
}

std::optional<CellAnchor> findAnchor(ExcelSession& excel, const std::string& key) {
  CellAnchor anchor;
  // A key with no anchor still returns true with sheet -1, so this yields a CellAnchor with sheet
  // -1. Nothing comes back only when the office is gone.
  if (!fkt_excelfindname(excel, key, anchor.row, anchor.column, anchor.sheet)) return std::nullopt;
  return anchor;
}

bool writeAtAnchor(ExcelSession& excel, const CellAnchor& anchor, const SheetValue& value, std::int32_t rowOffset,
                   std::int32_t columnOffset) {
  return writeAt(excel, kInsertFest, anchor, value, rowOffset, columnOffset);
}

bool writeAtAnchor(ExcelSession& excel, const NamedAnchor& anchor, const SheetValue& value, std::int32_t rowOffset,
                   std::int32_t columnOffset) {
  return writeAt(excel, anchor.name, anchor.cell, value, rowOffset, columnOffset);
}

bool sendGatheredWrites(ExcelSession& excel, const std::string& what) {
  if (!excel.running()) return false;
  const auto sent = excel.excelapp->flush();
  if (lostIn(excel, what, sent)) return false;
  // A refused flush is recorded but answered true; only a lost office gives false.
  if (!sent.ok()) excel.refuseWrite(sent);
  return true;
}

bool removeCommentsBelow(ExcelSession& excel, const NamedAnchor& anchor, std::int32_t rows) {
  if (!excel.running()) return false;
  if (rows <= 0) return true;
  const auto& cell = anchor.cell;
  // The rows below the 32-bit range have no cells to clear.
  const auto last = std::min<std::int64_t>(std::int64_t{cell.row} + rows - 1, std::numeric_limits<std::int32_t>::max());
  // A single column: the anchor's column from its row down to last.
  const CellRange cells{cell.sheet, cell.row, cell.column, static_cast<int>(last), cell.column};
  return !lostIn(excel, anchor.name, excel.excelapp->removeComments(cells));
}

}  // namespace qm::templates
