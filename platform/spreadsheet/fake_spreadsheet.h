// An office in memory for the tests of the template code: workbooks are
// values kept by file name, macros are callbacks, every call is logged, and
// failures are scripted (start refused, office lost after n calls, a name or
// macro refused). Writes go in at once unless gatherWrites is set.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::platform {

struct FakeSheet {
  std::string name;
  bool visible = true;
};

struct FakeWorkbook {
  std::vector<FakeSheet> sheets{{"Sheet1"}};
  std::vector<DefinedName> names;  // workbook and sheet names, in that order
  std::map<std::tuple<int, int, int>, SheetValue> cells;  // (sheet, row, column)
  std::set<std::tuple<int, int, int>> comments;
  std::vector<std::pair<CellRange, std::string>> numberFormats;  // in the order set
  // Macros by name; a call finds them without regard to case.
  std::map<std::string, std::function<void(FakeWorkbook&)>> macros;

  SheetValue cell(int sheet, int row, int column) const;
};

class FakeSpreadsheetOffice : public SpreadsheetOffice {
 public:
  SessionStart start() override;
  std::vector<std::string> storableExtensions() const override { return storable; }
  void removeStaleLock(const std::string& document) override;
  bool ownsFileName(const std::string&) const override { return false; }
  std::vector<std::string> ownFileNames() const override { return {}; }

  // The files the office can open and the ones its sessions stored.
  std::map<std::string, FakeWorkbook> files;
  std::vector<std::string> storable{".xls", ".xlt", ".xlsx", ".xlsm", ".xltx", ".ods", ".ots"};
  // Every call of every session, one line each ("write 1 8 2 12.5").
  std::vector<std::string> log;
  // The documents whose stale lock the office was asked to remove, each in
  // the folder its path reached then (a descriptor's path: the folder open).
  std::vector<std::string> staleLockChecks;
  // The PDF exports: file and sheet (0 for all sheets).
  std::vector<std::pair<std::string, int>> pdfs;
  // With onDisk, every stored workbook also leaves a file on disk that holds
  // its key in `files`, and a file not in `files` opens as the workbook its
  // disk file names: a byte copy of a workbook opens as that workbook.
  bool onDisk = false;
  // Puts the workbook in `files` and its file on disk.
  void place(const std::string& path, FakeWorkbook book);

  // Scripted failures.
  std::string startFailure;         // start refused with this text
  std::optional<int> failingStart;  // this start (counted from 1) and every later one refused
  std::optional<int> loseAfter;     // calls answered before the office is lost
  bool refuseSave = false;          // save refused as the office refuses a full disk
  std::set<std::string> refusedNames;   // addName and writes into their cells refused (case ignored)
  // Writes kept as the real office keeps them: checked against the sheet at
  // once, but taken only by flush or the next call on the workbook, which
  // answers Refused when one of them falls into a refused name's cells (the
  // others go in).
  bool gatherWrites = false;
  std::set<std::string> refusedMacros;  // refused although present (case ignored)

  int calls = 0;   // calls answered so far, by every session
  int starts = 0;  // starts asked for so far
};

}  // namespace qm::platform
