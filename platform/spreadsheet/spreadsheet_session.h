// The spreadsheet program as the template code sees it: an office that
// starts sessions, and a session that works on one workbook at a time.
// Every call answers Ok, Refused (the workbook lacks what was named, or the
// office refused the step) or Lost (the office has gone; every later call
// then answers Lost at once), with the office's own message.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qm::platform {

// A cell's value: empty, a number or a text. Texts are always stored as
// texts, never read as formulas or numbers.
using SheetValue = std::variant<std::monostate, double, std::string>;

enum class CallStatus { Ok, Refused, Lost };

struct CallResult {
  CallStatus status = CallStatus::Ok;
  std::string message;  // the office's words when the call was not Ok

  bool ok() const { return status == CallStatus::Ok; }
  static CallResult refused(std::string why) { return {CallStatus::Refused, std::move(why)}; }
  static CallResult lostWith(std::string why) { return {CallStatus::Lost, std::move(why)}; }
};

// A call's answer together with what it hands out; `value` is meaningful
// only when `result` is Ok.
template <typename T>
struct Answer {
  CallResult result;
  T value{};
  bool ok() const { return result.ok(); }
};

// Positions count from 1: sheets in workbook order, rows and columns.
struct CellPosition {
  int sheet = 1;
  int row = 1;
  int column = 1;
  bool operator==(const CellPosition&) const = default;
};

struct CellRange {
  int sheet = 1;
  int firstRow = 1;
  int firstColumn = 1;
  int lastRow = 1;
  int lastColumn = 1;
  bool operator==(const CellRange&) const = default;
};

// A defined name that denotes cells. `scopeSheet` is 0 for a name of the
// whole workbook, else the position of the sheet whose own name it is.
struct DefinedName {
  std::string name;
  int scopeSheet = 0;
  CellRange cells;
  bool operator==(const DefinedName&) const = default;
};

// Workbook: the file itself, to fill and save it. ReadOnly: the file itself,
// never written or locked, only stored under another name. Template: a new
// untitled workbook made from the file.
enum class OpenAs { Workbook, ReadOnly, Template };
enum class Macros { Off, On };

class SpreadsheetSession {
 public:
  virtual ~SpreadsheetSession() = default;

  // Opens a workbook file as `as` says. With Macros::Off no code of the workbook runs,
  // and runMacro is refused. Links to other workbooks are never updated.
  virtual CallResult open(const std::string& path, OpenAs as, Macros macros) = 0;
  // A new, empty workbook.
  virtual CallResult openNew() = 0;

  virtual Answer<int> sheetCount() = 0;
  virtual Answer<std::string> sheetName(int sheet) = 0;
  virtual Answer<bool> sheetVisible(int sheet) = 0;
  // Refused for a hidden sheet: a hidden sheet is never the active one.
  virtual CallResult activateSheet(int sheet) = 0;

  // Every name of the workbook and of each sheet that denotes cells, the
  // workbook's first, then each sheet's in sheet order.
  virtual Answer<std::vector<DefinedName>> names() = 0;
  // Adds a name of the whole workbook; refused when it exists already.
  virtual CallResult addName(const std::string& name, const CellRange& cells) = 0;

  // An empty value clears the cell. Refused beyond the sheet size of the
  // workbook's file format. The office may gather writes and take them with
  // the next call that reads or changes the workbook; that call's refusal of
  // them names the cells and why (cell_words.h: refusedWrite).
  virtual CallResult write(const CellPosition& cell, const SheetValue& value) = 0;
  // Hands the gathered writes to the office now: a fill sends them in pieces
  // it chooses, so that it can stop between two of them.
  virtual CallResult flush() = 0;
  virtual Answer<SheetValue> read(const CellPosition& cell) = 0;
  // Ok also when the cell has no comment.
  virtual CallResult removeComment(const CellPosition& cell) = 0;
  // The comments of every cell of the range in one call; cells beyond the
  // sheet size of the workbook's file format are passed over. Ok also when
  // no cell has a comment; refused for a range without cells.
  virtual CallResult removeComments(const CellRange& cells) = 0;
  // `code` in the en-US notation: "@", "[$-F400]h:mm:ss AM/PM".
  virtual CallResult setNumberFormat(const CellRange& cells, const std::string& code) = 0;

  // Runs the Sub of that name (case ignored) from any module of the
  // workbook's own macro libraries.
  virtual CallResult runMacro(const std::string& name) = 0;

  // A PDF of every sheet (sheet 0) or of one sheet, laid out by the
  // workbook's page setup.
  virtual CallResult exportPdf(const std::string& path, int sheet) = 0;

  // Stores the workbook in the file format its extension names and makes
  // that file the workbook's own; refused before anything is written for an
  // extension the office cannot store.
  virtual CallResult storeAs(const std::string& path) = 0;
  virtual CallResult save() = 0;
  // Closes the workbook without saving it.
  virtual CallResult close() = 0;
  // Ends the office; the session serves no further call.
  virtual CallResult quit() = 0;
  // Ends the office at once, without closing or saving the workbook and
  // without waiting for the office; the session serves no further call.
  virtual void abandon() = 0;

  // True once the office has gone.
  virtual bool lost() const = 0;
};

struct SessionStart {
  std::unique_ptr<SpreadsheetSession> session;  // nothing when the office did not start
  std::string error;                            // why not
};

class SpreadsheetOffice {
 public:
  virtual ~SpreadsheetOffice() = default;
  // A running office with no workbook open yet.
  virtual SessionStart start() = 0;
  // The extensions (with the dot, lower case) of the workbook formats the
  // office can store.
  virtual std::vector<std::string> storableExtensions() const = 0;
  // A lock file beside the document that no office of ours uses any more never blocks it: removed.
  virtual void removeStaleLock(const std::string& document) = 0;
  // Whether the office makes files of this name beside the documents it
  // works on (its lock and save files), so that they are no one else's.
  virtual bool ownsFileName(const std::string& name) const = 0;
  // The names of those files, as fnmatch patterns.
  virtual std::vector<std::string> ownFileNames() const = 0;
};

}  // namespace qm::platform
