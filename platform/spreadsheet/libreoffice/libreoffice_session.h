// A session on one running LibreOffice: the workbook calls as UNO calls.
#pragma once

#include <memory>
#include <string>

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include "platform/spreadsheet/libreoffice/running_office.h"
#include "platform/spreadsheet/spreadsheet_session.h"
#include "platform/spreadsheet/workbook_format.h"
#include "platform/spreadsheet/write_buffer.h"

namespace qm::platform::libreoffice {

class LibreOfficeSession : public SpreadsheetSession {
 public:
  explicit LibreOfficeSession(std::unique_ptr<RunningOffice> office);
  ~LibreOfficeSession() override;

  CallResult open(const std::string& path, OpenAs as, Macros macros) override;
  CallResult openNew() override;
  Answer<int> sheetCount() override;
  Answer<std::string> sheetName(int sheet) override;
  Answer<bool> sheetVisible(int sheet) override;
  CallResult activateSheet(int sheet) override;
  Answer<std::vector<DefinedName>> names() override;
  CallResult addName(const std::string& name, const CellRange& cells) override;
  CallResult write(const CellPosition& cell, const SheetValue& value) override;
  CallResult flush() override;
  Answer<SheetValue> read(const CellPosition& cell) override;
  CallResult removeComment(const CellPosition& cell) override;
  CallResult removeComments(const CellRange& cells) override;
  CallResult setNumberFormat(const CellRange& cells, const std::string& code) override;
  CallResult runMacro(const std::string& name) override;
  CallResult exportPdf(const std::string& path, int sheet) override;
  CallResult storeAs(const std::string& path) override;
  CallResult save() override;
  CallResult close() override;
  CallResult quit() override;
  void abandon() override;
  bool lost() const override { return lost_; }

 private:
  template <typename Body>
  CallResult call(Body&& body);
  template <typename Body>
  CallResult documentCall(Body&& body);
  CallResult loadDocument(const std::string& url, const std::string& formatPath, OpenAs as, Macros macros);
  void closeDocument();
  // Sends the gathered writes block by block; the first block the office
  // refuses ends them, refused in words: which cells, and why.
  CallResult sendWrites();
  void learnSheets();
  css::uno::Reference<css::sheet::XSpreadsheet> sheetAt(int sheet) const;

  std::unique_ptr<RunningOffice> office_;
  css::uno::Reference<css::frame::XModel> document_;
  css::uno::Reference<css::sheet::XSpreadsheetDocument> spreadsheet_;
  WriteBuffer pending_;
  SheetSize size_;      // where writes end: the smaller of the format's and the office's sheet
  int sheetCount_ = 0;  // for checking writes before they are sent
  Macros macros_ = Macros::Off;
  bool lost_ = false;
  std::string lostReason_;
};

}  // namespace qm::platform::libreoffice
