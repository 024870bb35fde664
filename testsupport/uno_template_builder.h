// Builds workbook templates for the tests of the spreadsheet layer and the
// template code, in a real office over the LibreOffice backend's connection:
// names of the workbook and of single sheets, comments, several, hidden and
// protected sheets, number formats, and a macro "Quillmark" that writes a marker cell
// and may save a file beside its workbook.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::platform::libreoffice {
class RunningOffice;
}

namespace qm::testsupport {

struct TemplateSheet {
  std::string name;
  bool visible = true;
  bool protectedSheet = false;  // protected without a password: the office refuses writes into it
};

struct TemplateSpec {
  std::vector<TemplateSheet> sheets{{"Sheet1"}};
  // Names of the workbook (scope 0) and of one sheet (its position).
  std::vector<platform::DefinedName> names;
  std::vector<std::pair<platform::CellPosition, platform::SheetValue>> cells;
  std::vector<std::pair<platform::CellPosition, std::string>> comments;
  std::vector<std::pair<platform::CellRange, std::string>> numberFormats;  // en-US codes
  // A macro "Quillmark" that writes this text into this cell: Basic in an
  // .ods or .ots, a VBA module in an .xlsm, none in other formats.
  std::optional<std::pair<platform::CellPosition, std::string>> marker;
  // With the marker: the macro then waits this long and saves a text file of
  // each name beside its workbook, holding the workbook's file name; a name
  // with a folder ("notes/note.txt") makes that folder first.
  std::optional<std::pair<int, std::vector<std::string>>> savedAfterMilliseconds;
};

class UnoTemplateBuilder {
 public:
  // Starts an office for the builds; throws std::runtime_error when none
  // starts. Only one office runs on a program's profile at a time, so the
  // builder must be gone before a session starts.
  UnoTemplateBuilder();
  ~UnoTemplateBuilder();

  // Writes the template in the format its extension names; throws
  // std::runtime_error on failure.
  void build(const TemplateSpec& spec, const std::string& path);

 private:
  std::unique_ptr<platform::libreoffice::RunningOffice> office_;
};

}  // namespace qm::testsupport
