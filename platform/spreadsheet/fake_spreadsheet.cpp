/*
 * Implements the in-memory office. start hands out sessions that share the office's file map, log,
 * call counter and scripted failures, while each session holds its own copy of the open workbook.
 * Every session call passes through enter, which logs it and applies loss or end; calls on an open
 * workbook go through opened or document, and document first applies the gathered writes.
 * Workbooks move by value: open copies out of files, storeAs and save copy back in. With onDisk, a
 * small file holding its own path stands for each stored workbook on disk.
 */
#include "platform/spreadsheet/fake_spreadsheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/ascii_case.h"
#include "platform/spreadsheet/cell_words.h"
#include "platform/spreadsheet/workbook_format.h"

namespace qm::platform {
namespace {

// Numbers print with 15 significant digits, so 12.5 logs as 12.5 and 0.1 as 0.1; strings are
// quoted, and any other value reads "empty".
std::string describe(const SheetValue& value) {
  if (const auto* number = std::get_if<double>(&value)) {
    std::ostringstream text;
    text.precision(15);
    text << *number;
    return text.str();
  }
  if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
  return "empty";
}

// "sheet row column".
std::string describeCell(const CellPosition& cell) {
  return std::to_string(cell.sheet) + " " + std::to_string(cell.row) + " " + std::to_string(cell.column);
}

// "sheet firstRow firstColumn lastRow lastColumn".
std::string describe(const CellRange& cells) {
  return std::to_string(cells.sheet) + " " + std::to_string(cells.firstRow) + " " + std::to_string(cells.firstColumn) +
         " " + std::to_string(cells.lastRow) + " " + std::to_string(cells.lastColumn);
}

// A linear scan, because the set orders by exact case and its find would miss "Total" when "TOTAL"
// is stored.
bool containsIgnoringCase(const std::set<std::string>& set, const std::string& name) {
  return std::any_of(set.begin(), set.end(), [&](const std::string& item) { return equalsIgnoringCase(item, name); });
}

// The key in `files` that a workbook file on disk names; empty when none.
std::string diskKey(const std::string& path) {
  // Only the first line is read; writeDiskFile puts the path there, so a byte copy of a stored
  // file names the workbook it was copied from.
  std::ifstream file(path, std::ios::binary);
  std::string key;
  std::getline(file, key);
  return key;
}

bool writeDiskFile(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << path << "\n";
  return static_cast<bool>(file.flush());
}

// Both ends are inclusive: a range of rows 5 to 14 holds row 5 and row 14.
bool inside(const CellRange& range, const CellPosition& cell) {
  return range.sheet == cell.sheet && cell.row >= range.firstRow && cell.row <= range.lastRow &&
         cell.column >= range.firstColumn && cell.column <= range.lastColumn;
}

class FakeSpreadsheetSession : public SpreadsheetSession {
 public:
  // office_ is a reference, so the office must outlive every session it started.
  explicit FakeSpreadsheetSession(FakeSpreadsheetOffice& office) : office_(office) {}

  CallResult open(const std::string& path, OpenAs as, Macros macros) override {
    gathered_.clear();  // the workbook they were for is closed
    // The log line records the mode and the macro switch, e.g. "open a.xlt as template macros
    // off".
    if (auto gate = enter("open " + path + (as == OpenAs::Template ? " as template" : "") +
                          (as == OpenAs::ReadOnly ? " read-only" : "") +
                          (macros == Macros::On ? " macros on" : " macros off"));
        !gate.ok()) {
      return gate;
    }
    // The exact path is tried first; only with onDisk is the file's first line tried as a key, so
    // a copied file opens as the workbook it copies.
    auto file = office_.files.find(path);
    if (file == office_.files.end() && office_.onDisk) file = office_.files.find(diskKey(path));
    if (file == office_.files.end()) return CallResult::refused("the file cannot be opened: " + path);
    // book_ is a copy: edits change nothing in files until storeAs or save keeps it.
    book_ = file->second;
    // A template opens untitled, so save is refused until storeAs names a file, while format_
    // still follows the opened path for the sheet size.
    path_ = as == OpenAs::Template ? "" : path;
    readOnly_ = as == OpenAs::ReadOnly;
    format_ = path;
    macros_ = macros;
    return {};
  }

  CallResult openNew() override {
    // Cleared before the gate, so gathered writes are dropped even when the call is refused or the
    // office is lost.
    gathered_.clear();
    if (auto gate = enter("new"); !gate.ok()) return gate;
    // A new workbook has the default single visible "Sheet1", no file, macros off, and an empty
    // format_ passed to sheetSizeOf.
    book_ = FakeWorkbook{};
    path_.clear();
    readOnly_ = false;
    format_.clear();
    macros_ = Macros::Off;
    return {};
  }

  Answer<int> sheetCount() override {
    if (auto gate = document("sheet count"); !gate.ok()) return {gate};
    return {{}, static_cast<int>(book_->sheets.size())};
  }

  Answer<std::string> sheetName(int sheet) override {
    if (auto gate = sheetCall("sheet name", sheet); !gate.ok()) return {gate};
    // sheetCall has checked 1 <= sheet <= count, so sheet - 1 indexes inside the vector.
    return {{}, book_->sheets[sheet - 1].name};
  }

  Answer<bool> sheetVisible(int sheet) override {
    if (auto gate = sheetCall("sheet visible", sheet); !gate.ok()) return {gate};
    return {{}, book_->sheets[sheet - 1].visible};
  }

  CallResult activateSheet(int sheet) override {
    if (auto gate = sheetCall("activate", sheet); !gate.ok()) return gate;
    if (!book_->sheets[sheet - 1].visible) return CallResult::refused("a hidden sheet cannot be activated");
    return {};
  }

  Answer<std::vector<DefinedName>> names() override {
    if (auto gate = document("names"); !gate.ok()) return {gate};
    return {{}, book_->names};
  }

  CallResult addName(const std::string& name, const CellRange& cells) override {
    if (auto gate = document("add name " + name); !gate.ok()) return gate;
    // Refused names are checked before duplicates, so a refused name that also exists is reported
    // as refused.
    if (containsIgnoringCase(office_.refusedNames, name)) return CallResult::refused("name refused: " + name);
    for (const auto& existing : book_->names) {
      // Only workbook names (scopeSheet 0) collide, case ignored; a sheet's own name of the same
      // spelling does not block a workbook one.
      if (existing.scopeSheet == 0 && equalsIgnoringCase(existing.name, name)) {
        return CallResult::refused("the name exists already: " + name);
      }
    }
    if (!validSheet(cells.sheet)) return CallResult::refused("no such sheet");
    // Workbook names stand before the sheets' own ones.
    const auto firstSheetName = std::find_if(book_->names.begin(), book_->names.end(),
                                             [](const DefinedName& item) { return item.scopeSheet != 0; });
    // Inserting before the first sheet name keeps workbook names first; when there is none,
    // find_if gives end and the name is appended.
    book_->names.insert(firstSheetName, {name, 0, cells});
    return {};
  }

  CallResult write(const CellPosition& cell, const SheetValue& value) override {
    // A write sends nothing: the writes gathered before it stay gathered.
    if (auto gate = opened("write " + describeCell(cell) + " " + describe(value)); !gate.ok()) return gate;
    // Only the sheet and a row and column of at least 1 are checked here; the upper bounds come
    // from the format, so a row past sheetSizeOf's limit is refused even in a valid sheet.
    if (!validCell(cell)) return CallResult::refused("no such cell");
    const SheetSize size = sheetSizeOf(format_);
    if (cell.row > size.rows || cell.column > size.columns) {
      return CallResult::refused("the cell lies beyond the sheet of this file format");
    }
    // Accepted now and judged later in takeGathered, so a refused name shows on flush or the next
    // document call, not on this write.
    if (office_.gatherWrites) {
      gathered_.emplace_back(cell, value);
      return {};
    }
    // Written at once: a write into a refused name's cells is refused and leaves the cell as it
    // was.
    if (const auto name = refusingName(cell)) return refusedAt(cell, *name);
    put(cell, value);
    return {};
  }

  // Taking the gathered writes is flush's whole effect; it answers the first refused one, if any.
  CallResult flush() override { return document("flush"); }

  Answer<SheetValue> read(const CellPosition& cell) override {
    if (auto gate = cellCall("read", cell); !gate.ok()) return {gate};
    return {{}, book_->cell(cell.sheet, cell.row, cell.column)};
  }

  CallResult removeComment(const CellPosition& cell) override {
    if (auto gate = cellCall("remove comment", cell); !gate.ok()) return gate;
    // Erasing where there is no comment is no error.
    book_->comments.erase({cell.sheet, cell.row, cell.column});
    return {};
  }

  CallResult removeComments(const CellRange& cells) override {
    if (auto gate = document("remove comments " + describe(cells)); !gate.ok()) return gate;
    // Inverted or non-positive bounds are refused; bounds past the format's size are accepted, but
    // only comments within that size are removed.
    if (!validSheet(cells.sheet) || cells.firstRow < 1 || cells.firstColumn < 1 || cells.lastRow < cells.firstRow ||
        cells.lastColumn < cells.firstColumn) {
      return CallResult::refused("no such cells");
    }
    const SheetSize size = sheetSizeOf(format_);
    std::erase_if(book_->comments, [&](const auto& comment) {
      const auto& [sheet, row, column] = comment;
      return inside(cells, {sheet, row, column}) && row <= size.rows && column <= size.columns;
    });
    return {};
  }

  CallResult setNumberFormat(const CellRange& cells, const std::string& code) override {
    if (auto gate = document("number format " + describe(cells) + " " + code); !gate.ok()) return gate;
    if (!validSheet(cells.sheet)) return CallResult::refused("no such sheet");
    // Appended, not merged: setting the same range twice leaves two entries, the later one last.
    book_->numberFormats.emplace_back(cells, code);
    return {};
  }

  CallResult runMacro(const std::string& name) override {
    if (auto gate = document("macro " + name); !gate.ok()) return gate;
    // The switch given at open is checked before the refused list and before lookup, so with
    // macros off every macro call gets the same refusal.
    if (macros_ == Macros::Off) return CallResult::refused("macros are off for this workbook");
    if (containsIgnoringCase(office_.refusedMacros, name)) return CallResult::refused("macro refused: " + name);
    for (auto& [macroName, body] : book_->macros) {
      if (equalsIgnoringCase(macroName, name)) {
        // The body may change the macro table; it runs on its own copy.
        const auto run = body;
        run(*book_);
        return {};
      }
    }
    return CallResult::refused("no macro " + name);
  }

  CallResult exportPdf(const std::string& path, int sheet) override {
    if (auto gate = document("pdf " + path + " " + std::to_string(sheet)); !gate.ok()) return gate;
    if (sheet != 0 && !validSheet(sheet)) return CallResult::refused("no such sheet");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The file holds only a header line and the sheet's name, or "all sheets" for sheet 0; pdfs
    // records the export only after the write succeeded.
    file << "%PDF-1.4\n% " << (sheet == 0 ? "all sheets" : book_->sheets[sheet - 1].name) << "\n";
    if (!file.flush()) return CallResult::refused("the PDF cannot be written: " + path);
    office_.pdfs.emplace_back(path, sheet);
    return {};
  }

  CallResult storeAs(const std::string& path) override {
    if (auto gate = document("store as " + path); !gate.ok()) return gate;
    const auto& storable = office_.storable;
    // An exact match of extensionOf(path) against storable decides whether the format may be
    // stored.
    if (std::find(storable.begin(), storable.end(), extensionOf(path)) == storable.end()) {
      return CallResult::refused("the office cannot store this format: " + path);
    }
    if (!keep(path)) return CallResult::refused("the file cannot be written: " + path);
    // From here the workbook belongs to the new path and is writable, even if it was opened
    // read-only or as a template.
    path_ = path;
    format_ = path;
    readOnly_ = false;
    return {};
  }

  CallResult save() override {
    if (auto gate = document("save"); !gate.ok()) return gate;
    // Checks go untitled, read-only, scripted refusal, then the write, so an untitled read-only
    // workbook is reported as having no file.
    if (path_.empty()) return CallResult::refused("the workbook has no file yet");
    if (readOnly_) return CallResult::refused("the workbook is open read-only");
    if (office_.refuseSave) return CallResult::refused("the file cannot be written: " + path_);
    if (!keep(path_)) return CallResult::refused("the file cannot be written: " + path_);
    return {};
  }

  CallResult close() override {
    if (auto gate = document("close"); !gate.ok()) return gate;
    // The session stays usable after close: open or openNew may follow, unlike after quit.
    book_.reset();
    return {};
  }

  CallResult quit() override {
    // quit still passes enter, so it is logged, counted and subject to loss; ended_ then refuses
    // every later call.
    if (auto gate = enter("quit"); !gate.ok()) return gate;
    book_.reset();
    gathered_.clear();
    ended_ = true;
    return {};
  }

  // abandon skips enter, so it is never counted nor refused, even when the office is lost or
  // ended.
  void abandon() override {
    office_.log.push_back("abandon");
    book_.reset();
    gathered_.clear();
    ended_ = true;
  }

  bool lost() const override { return lost_; }

 private:
  // Logs the call and applies the scripted loss.
  CallResult enter(const std::string& call) {
    // Logged before any check, so refused and lost calls appear in the log too.
    office_.log.push_back(call);
    if (lost_) return CallResult::lostWith("the office has gone");
    if (ended_) return CallResult::refused("the office has ended");
    // calls counts answered calls across all sessions: with loseAfter 3 the first three are
    // answered and the fourth loses the office; calls then stays at 3, so any session's next call
    // is lost as well.
    if (office_.loseAfter && office_.calls >= *office_.loseAfter) {
      lost_ = true;
      return CallResult::lostWith("the office has gone");
    }
    ++office_.calls;
    return {};
  }

  // A call on the open workbook, which first takes the gathered writes.
  CallResult document(const std::string& call) {
    if (auto gate = opened(call); !gate.ok()) return gate;
    return takeGathered();
  }

  // The same without taking them.
  CallResult opened(const std::string& call) {
    if (auto gate = enter(call); !gate.ok()) return gate;
    if (!book_) return CallResult::refused("no workbook is open");
    return {};
  }

  CallResult takeGathered() {
    // The first refused write becomes the result and later refusals leave it as is, while every
    // other write goes in in order, so a later write to the same cell wins.
    CallResult result;
    for (const auto& [cell, value] : gathered_) {
      if (const auto name = refusingName(cell)) {
        if (result.ok()) result = refusedAt(cell, *name);
      } else {
        put(cell, value);
      }
    }
    // Emptied even after a refusal, so each refusal is reported once.
    gathered_.clear();
    return result;
  }

  // A cell of a refused name, in the words the office's refusals take.
  CallResult refusedAt(const CellPosition& cell, const std::string& name) const {
    // The cell is named as a one-cell range, so the message says "cell B5" rather than "cells".
    return CallResult::refused(refusedWrite(book_->sheets[cell.sheet - 1].name,
                                            {cell.sheet, cell.row, cell.column, cell.row, cell.column},
                                            "the name " + name + " is refused"));
  }

  // The refused name whose cells hold the cell, if any.
  std::optional<std::string> refusingName(const CellPosition& cell) const {
    // Names are scanned in order, so of several refused names covering the cell the first listed
    // is reported.
    for (const auto& name : book_->names) {
      if (containsIgnoringCase(office_.refusedNames, name.name) && inside(name.cells, cell)) return name.name;
    }
    return std::nullopt;
  }

  void put(const CellPosition& cell, const SheetValue& value) {
    const auto key = std::tuple{cell.sheet, cell.row, cell.column};
    // Writing the empty value removes the entry, so cells holds only non-empty values.
    if (std::holds_alternative<std::monostate>(value)) {
      book_->cells.erase(key);
    } else {
      book_->cells[key] = value;
    }
  }

  bool keep(const std::string& path) {
    // With onDisk a failed disk write leaves files unchanged; the workbook is stored as a copy, so
    // later edits need another save.
    if (office_.onDisk && !writeDiskFile(path)) return false;
    office_.files[path] = *book_;
    return true;
  }

  // Sheet numbers run from 1 to the sheet count; 0 and negatives are invalid.
  bool validSheet(int sheet) const { return sheet >= 1 && sheet <= static_cast<int>(book_->sheets.size()); }

  CallResult sheetCall(const std::string& call, int sheet) {
    if (auto gate = document(call + " " + std::to_string(sheet)); !gate.ok()) return gate;
    if (!validSheet(sheet)) return CallResult::refused("no sheet " + std::to_string(sheet));
    return {};
  }

  bool validCell(const CellPosition& cell) const {
    // No upper bound here: read and removeComment accept cells past the format's size; only write
    // checks it.
    return validSheet(cell.sheet) && cell.row >= 1 && cell.column >= 1;
  }

  CallResult cellCall(const std::string& call, const CellPosition& cell) {
    if (auto gate = document(call + " " + describeCell(cell)); !gate.ok()) return gate;
    if (!validCell(cell)) return CallResult::refused("no such cell");
    return {};
  }

  FakeSpreadsheetOffice& office_;
  std::optional<FakeWorkbook> book_;
  std::string path_;    // the workbook's own file; empty while untitled
  std::string format_;  // the file whose format governs the sheet size
  bool readOnly_ = false;
  Macros macros_ = Macros::Off;
  bool lost_ = false;
  bool ended_ = false;
  std::vector<std::pair<CellPosition, SheetValue>> gathered_;  // with gatherWrites, in their order
};

}  // namespace

SheetValue FakeWorkbook::cell(int sheet, int row, int column) const {
  // A cell never written, or written empty, reads as a default-constructed SheetValue.
  const auto found = cells.find({sheet, row, column});
  return found == cells.end() ? SheetValue{} : found->second;
}

void FakeSpreadsheetOffice::removeStaleLock(const std::string& document) {
  const std::filesystem::path path(document);
  std::error_code error;
  // canonical resolves links in the folder, as a descriptor's path reaches the folder opened; when
  // it fails, the path's own folder is recorded.
  const std::filesystem::path folder = std::filesystem::canonical(path.parent_path(), error);
  staleLockChecks.push_back(((error ? path.parent_path() : folder) / path.filename()).string());
}

void FakeSpreadsheetOffice::place(const std::string& path, FakeWorkbook book) {
  files[path] = std::move(book);
  // The disk file is written whatever onDisk says.
  writeDiskFile(path);
}

SessionStart FakeSpreadsheetOffice::start() {
  log.push_back("start");
  ++starts;
  // A startFailure text refuses every start; failingStart refuses from that count on, so with 2
  // the first start succeeds and every later one fails. Each attempt is logged and counted,
  // refused or not.
  if (!startFailure.empty()) return {nullptr, startFailure};
  if (failingStart && starts >= *failingStart) return {nullptr, "the office did not start"};
  return {std::make_unique<FakeSpreadsheetSession>(*this), {}};
}

}  // namespace qm::platform
