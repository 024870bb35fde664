/*
 * Drives one running office as a spreadsheet session over its UNO bridge. Every office call runs
 * through call(), which refuses once the office is lost or ended, holds the office's binding guard
 * during the body, and sorts office exceptions into refusals or a permanent loss that drops the
 * workbook and abandons the office. Cell writes are only buffered in pending_ and reach the office
 * as blocks when the next workbook call (documentCall) or flush runs, so later reads and stores
 * see them. Loading a workbook fixes its sheet count and a size limit, which write and
 * removeComments check cells against.
 */
#include "platform/spreadsheet/libreoffice/libreoffice_session.h"

#include <algorithm>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRange.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XProtectable.hpp>

#include "platform/text/ascii_case.h"
#include "platform/spreadsheet/cell_words.h"
#include "platform/spreadsheet/libreoffice/file_url.h"
#include "platform/spreadsheet/libreoffice/macro_search.h"
#include "platform/spreadsheet/libreoffice/store_filters.h"

namespace qm::platform::libreoffice {
namespace {

using css::uno::Any;
using rtl::OUString;
using rtl::OUStringToOString;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Conversions between the office's UTF-16 strings and this program's UTF-8 std::string.
std::string utf8(const OUString& text) { return OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }
OUString ustring(const std::string& text) { return OUString::fromUtf8(text.c_str()); }

// A name-value argument with a direct state, in the form the office's load, store and filter calls
// take.
css::beans::PropertyValue property(const char* name, const Any& value) {
  return css::beans::PropertyValue(OUString::createFromAscii(name), 0, value, css::beans::PropertyState_DIRECT_VALUE);
}

Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list) {
  return Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

// An absolute reference to the cells in the office's own notation.
std::string rangeReference(const std::string& sheetName, const CellRange& cells) {
  // The sheet name is quoted and each apostrophe in it doubled: a sheet named It's gives $'It''s'.
  // before the cells.
  std::string quoted = "$'";
  for (const char c : sheetName) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  quoted += "'.";
  const auto cell = [](int row, int column) { return "$" + columnLetters(column) + "$" + std::to_string(row); };
  std::string reference = quoted + cell(cells.firstRow, cells.firstColumn);
  // A single cell gets no ':' part; both row and column of each corner are absolute, marked by
  // '$'.
  if (cells.lastRow != cells.firstRow || cells.lastColumn != cells.firstColumn) {
    reference += ":" + cell(cells.lastRow, cells.lastColumn);
  }
  return reference;
}

// Any value that is neither a number nor a text, such as std::monostate, falls through to an empty
// text.
Any anyOf(const SheetValue& value) {
  if (const auto* number = std::get_if<double>(&value)) return Any(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return Any(ustring(*text));
  // An empty text clears the cell; an empty Any would write #N/A.
  return Any(OUString());
}

// The words of a block of writes the office refused. The office says no
// more than where in its source it refused: the cause is read from the
// workbook and the sheet, the office's words follow it.
std::string refusedBlock(const Reference<css::frame::XModel>& document, const Reference<css::sheet::XSpreadsheet>& sheet,
                         const CellRange& cells, const css::uno::Exception& exception) {
  std::string why = messageOf(exception);
  // Read-only is checked before protection, so a read-only workbook with a protected sheet is
  // reported as read-only; the office's own message stays in parentheses.
  if (Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)->isReadonly()) {
    why = "the workbook is open read-only (" + why + ")";
  } else if (Reference<css::util::XProtectable>(sheet, UNO_QUERY_THROW)->isProtected()) {
    why = "the sheet is protected (" + why + ")";
  }
  return refusedWrite(utf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName()), cells, why);
}

// Why the office did not open a workbook for editing: another office's
// lock beside it, when one is there, then the office's own words, if any.
std::string notOpened(const std::optional<LockOwner>& lock, const std::string& officeWords) {
  // Example: no lock and no words give "the office could not open the workbook"; a lock by user
  // clerk since T with the words E gives "the workbook is locked by another office (clerk since
  // T): E".
  if (!lock) return officeWords.empty() ? "the office could not open the workbook" : officeWords;
  std::string why = "the workbook is locked by another office (" + lock->user + " since " + lock->since + ")";
  return officeWords.empty() ? why : why + ": " + officeWords;
}

}  // namespace

LibreOfficeSession::LibreOfficeSession(std::unique_ptr<RunningOffice> office) : office_(std::move(office)) {}

LibreOfficeSession::~LibreOfficeSession() {
  // A lost session's office was abandoned when it was marked lost, and quit or abandon leave no
  // office at all, so only a live session is quit here.
  if (office_ && !lost_) quit();
}

template <typename Body>
CallResult LibreOfficeSession::call(Body&& body) {
  // A loss is permanent: every later call reports the first reason without touching the office.
  if (lost_) return CallResult::lostWith(lostReason_);
  if (!office_) return CallResult::refused("the office has ended");
  // markLost drops the workbook and the buffered writes and abandons the office but keeps office_,
  // so quit and the destructor see lost_ and leave it alone.
  const auto markLost = [this](std::string reason) {
    lost_ = true;
    lostReason_ = std::move(reason);
    document_.clear();
    spreadsheet_.clear();
    pending_ = {};
    office_->abandon();
    return CallResult::lostWith(lostReason_);
  };
  // An office already known to be gone is marked lost before the body runs, so nothing is sent
  // over a dead bridge.
  if (auto gone = office_->goneReason(); !gone.empty()) return markLost(gone);
  try {
    // The guard lives only while the body runs; the probe below takes a guard of its own.
    const auto guard = office_->bound();
    return body();
  } catch (const css::lang::DisposedException& exception) {
    // Either the bridge went, or only the object called was disposed.
    bool bridgeAnswers = office_->goneReason().empty();
    // A disposed object under a bridge that still answers is only a refusal: getCurrentComponent
    // serves as a round trip, and any exception from it counts as the bridge gone.
    if (bridgeAnswers) {
      try {
        const auto guard = office_->bound();
        office_->connection().desktop()->getCurrentComponent();
      } catch (const css::uno::Exception&) {
        bridgeAnswers = false;
      }
    }
    if (!bridgeAnswers) {
      const std::string gone = office_->goneReason();
      // The office's own reason for going is preferred; the disposal message becomes the reason
      // only when the office gives none.
      return markLost(gone.empty() ? messageOf(exception) : gone);
    }
    return CallResult::refused(messageOf(exception));
  } catch (const css::uno::Exception& exception) {
    // Any other office exception is a refusal, unless the office turns out to have gone meanwhile.
    if (auto gone = office_->goneReason(); !gone.empty()) return markLost(gone);
    return CallResult::refused(messageOf(exception));
  }
}

template <typename Body>
CallResult LibreOfficeSession::documentCall(Body&& body) {
  // Every workbook call sends the buffered writes first; when sending is refused, the body does
  // not run and that refusal is the answer.
  return call([&]() -> CallResult {
    if (!document_.is()) return CallResult::refused("no workbook is open");
    if (auto sent = sendWrites(); !sent.ok()) return sent;
    return body();
  });
}

Reference<css::sheet::XSpreadsheet> LibreOfficeSession::sheetAt(int sheet) const {
  const Reference<css::container::XIndexAccess> sheets(spreadsheet_->getSheets(), UNO_QUERY_THROW);
  // Sheets are numbered from 1 here and from 0 by the office; a number out of range makes
  // getByIndex throw, which call() reports as a refusal.
  return Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(sheet - 1), UNO_QUERY_THROW);
}

// Run after each load, store-as and macro run, since each may change the sheets: it takes the
// sheet count and narrows size_ to the office's own sheet.
void LibreOfficeSession::learnSheets() {
  const Reference<css::container::XIndexAccess> sheets(spreadsheet_->getSheets(), UNO_QUERY_THROW);
  sheetCount_ = sheets->getCount();
  // A cursor made without a range spans the whole sheet, so its address ends at the office's last
  // row and column, 0-based, hence the +1. Example: a format limit of 65536 rows against a sheet
  // ending at row index 1048575 leaves size_.rows at 65536; size_ can only shrink here.
  const Reference<css::sheet::XCellRangeAddressable> whole(sheetAt(1)->createCursor(), UNO_QUERY_THROW);
  const auto address = whole->getRangeAddress();
  size_.rows = std::min(size_.rows, address.EndRow + 1);
  size_.columns = std::min(size_.columns, address.EndColumn + 1);
}

CallResult LibreOfficeSession::sendWrites() {
  // Each block is a rectangle of values stored row by row: value (r, c) sits at index r * columns
  // + c, so in a 2 x 3 block row 1, column 0 is at index 3.
  for (const CellBlock& block : pending_.takeBlocks()) {
    Sequence<Sequence<Any>> rows(block.rows);
    auto* row = rows.getArray();
    for (int r = 0; r < block.rows; ++r) {
      row[r].realloc(block.columns);
      auto* cell = row[r].getArray();
      for (int c = 0; c < block.columns; ++c) cell[c] = anyOf(block.values[std::size_t(r * block.columns + c)]);
    }
    // The block's range in 1-based cells: a block of 2 rows from row 5 ends at row 6.
    const CellRange cells{block.sheet, block.firstRow, block.firstColumn, block.firstRow + block.rows - 1,
                          block.firstColumn + block.columns - 1};
    const auto sheet = sheetAt(block.sheet);
    // The office takes 0-based positions, column before row.
    const Reference<css::sheet::XCellRangeData> range(
        sheet->getCellRangeByPosition(cells.firstColumn - 1, cells.firstRow - 1, cells.lastColumn - 1,
                                      cells.lastRow - 1),
        UNO_QUERY_THROW);
    try {
      // One setDataArray per block, so each rectangle crosses the bridge in a single call.
      range->setDataArray(rows);
    } catch (const css::lang::DisposedException&) {
      throw;  // call() tells whether the office has gone
    } catch (const css::uno::RuntimeException& exception) {
      // A runtime refusal while the office has gone is rethrown so call() marks the loss;
      // otherwise the first refused block ends the send, and the blocks after it are not sent by
      // this call.
      if (!office_->goneReason().empty()) throw;
      return CallResult::refused(refusedBlock(document_, sheet, cells, exception));
    }
  }
  return {};
}

void LibreOfficeSession::closeDocument() {
  // Buffered writes are dropped, not sent, and the references are cleared before the close, so
  // even when close throws the session holds no workbook.
  pending_ = {};
  spreadsheet_.clear();
  const Reference<css::util::XCloseable> closeable(document_, UNO_QUERY);
  document_.clear();
  if (closeable.is()) closeable->close(true);
}

CallResult LibreOfficeSession::loadDocument(const std::string& url, const std::string& formatPath, OpenAs as,
                                            Macros macros) {
  return call([&]() -> CallResult {
    // The current workbook is closed first, so after a failed load no workbook is open.
    closeDocument();
    // The office loads hidden, runs the workbook's macros without asking only when macros are on,
    // and never updates its links; AsTemplate is true only for a template open.
    auto arguments = properties({
        property("Hidden", Any(true)),
        property("MacroExecutionMode", Any(macros == Macros::On ? css::document::MacroExecMode::ALWAYS_EXECUTE_NO_WARN
                                                                : css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("AsTemplate", Any(as == OpenAs::Template))});
    // An explicit ReadOnly=false means "writable or nothing" to the office:
    // a file it may not write would not even be read.
    if (as == OpenAs::ReadOnly) {
      arguments.realloc(arguments.getLength() + 1);
      arguments.getArray()[arguments.getLength() - 1] = property("ReadOnly", Any(true));
    }
    // A workbook opened for editing has the office's lock file beside it,
    // from the start of the load.
    const bool editing = as == OpenAs::Workbook && !formatPath.empty();
    if (editing) office_->noteDocument(formatPath);
    // Another office that holds the workbook makes the load fail without a
    // cause: its lock beside the workbook tells.
    const auto refused = [&](const std::string& officeWords) {
      // Another office's lock is looked for only after a failed load for editing; any other open
      // is explained by the office's words alone.
      const auto lock = editing ? office_->otherOfficeLocking(formatPath) : std::nullopt;
      return CallResult::refused(notOpened(lock, officeWords));
    };
    const Reference<css::frame::XComponentLoader> loader(office_->connection().desktop(), UNO_QUERY_THROW);
    Reference<css::lang::XComponent> component;
    try {
      // "_blank" asks the desktop for a new frame of its own for the workbook.
      component = loader->loadComponentFromURL(ustring(url), "_blank", 0, arguments);
    } catch (const css::lang::DisposedException&) {
      throw;  // call() tells whether the office has gone
    } catch (const css::uno::Exception& exception) {
      // An exception while the office has gone is rethrown so call() marks the loss instead of a
      // refusal.
      if (!office_->goneReason().empty()) throw;
      return refused(messageOf(exception));
    }
    // A load that returns nothing without throwing gets the lock or the generic message, since the
    // office gave no words.
    if (!component.is()) return refused("");
    spreadsheet_.set(component, UNO_QUERY);
    document_.set(component, UNO_QUERY);
    // A component that is not both a spreadsheet and a model is closed again and refused, leaving
    // no workbook open.
    if (!spreadsheet_.is() || !document_.is()) {
      const Reference<css::util::XCloseable> other(component, UNO_QUERY);
      spreadsheet_.clear();
      document_.clear();
      if (other.is()) other->close(true);
      return CallResult::refused("not a workbook");
    }
    // The macro setting, the format's size limit and the sheets are taken only after a successful
    // load; learnSheets narrows the limit sheetSizeOf gives to the office's sheet.
    macros_ = macros;
    size_ = sheetSizeOf(formatPath);
    learnSheets();
    return {};
  });
}

CallResult LibreOfficeSession::open(const std::string& path, OpenAs as, Macros macros) {
  return loadDocument(fileUrl(path), path, as, macros);
}

CallResult LibreOfficeSession::openNew() {
  return loadDocument("private:factory/scalc", "", OpenAs::Workbook, Macros::Off);
}

Answer<int> LibreOfficeSession::sheetCount() {
  Answer<int> answer;
  answer.result = documentCall([&]() -> CallResult {
    // The count is asked of the office afresh rather than taken from sheetCount_, so sheets added
    // since the last learnSheets count too.
    answer.value = Reference<css::container::XIndexAccess>(spreadsheet_->getSheets(), UNO_QUERY_THROW)->getCount();
    return {};
  });
  return answer;
}

Answer<std::string> LibreOfficeSession::sheetName(int sheet) {
  Answer<std::string> answer;
  answer.result = documentCall([&]() -> CallResult {
    answer.value = utf8(Reference<css::container::XNamed>(sheetAt(sheet), UNO_QUERY_THROW)->getName());
    return {};
  });
  return answer;
}

Answer<bool> LibreOfficeSession::sheetVisible(int sheet) {
  Answer<bool> answer;
  answer.result = documentCall([&]() -> CallResult {
    // When IsVisible holds no bool, answer.value is left as it was.
    Reference<css::beans::XPropertySet>(sheetAt(sheet), UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>=
        answer.value;
    return {};
  });
  return answer;
}

CallResult LibreOfficeSession::activateSheet(int sheet) {
  return documentCall([&]() -> CallResult {
    const auto target = sheetAt(sheet);
    bool visible = true;
    // visible starts true, so a sheet whose IsVisible gives no bool counts as visible.
    Reference<css::beans::XPropertySet>(target, UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>= visible;
    if (!visible) return CallResult::refused("a hidden sheet cannot be activated");
    // The controller is queried without throwing, so one that is no spreadsheet view gives a
    // refusal rather than an exception.
    const Reference<css::sheet::XSpreadsheetView> view(document_->getCurrentController(), UNO_QUERY);
    if (!view.is()) return CallResult::refused("the workbook has no view");
    view->setActiveSheet(target);
    return {};
  });
}

Answer<std::vector<DefinedName>> LibreOfficeSession::names() {
  Answer<std::vector<DefinedName>> answer;
  answer.result = documentCall([&]() -> CallResult {
    // Workbook names get scope 0 and a sheet's own names that sheet's 1-based number; only names
    // that refer to cells are listed, with the office's 0-based addresses turned 1-based.
    const auto collect = [&](const Reference<css::beans::XPropertySet>& owner, int scope) {
      const Reference<css::container::XIndexAccess> ranges(owner->getPropertyValue("NamedRanges"), UNO_QUERY);
      if (!ranges.is()) return;
      for (sal_Int32 i = 0; i < ranges->getCount(); ++i) {
        const Reference<css::sheet::XNamedRange> named(ranges->getByIndex(i), UNO_QUERY_THROW);
        const Reference<css::sheet::XCellRangeReferrer> referrer(named, UNO_QUERY);
        if (!referrer.is()) continue;
        // A constant or a formula denotes no cells.
        const Reference<css::sheet::XCellRangeAddressable> cells(referrer->getReferredCells(), UNO_QUERY);
        if (!cells.is()) continue;
        const auto a = cells->getRangeAddress();
        answer.value.push_back(
            {utf8(named->getName()), scope, {a.Sheet + 1, a.StartRow + 1, a.StartColumn + 1, a.EndRow + 1, a.EndColumn + 1}});
      }
    };
    collect(Reference<css::beans::XPropertySet>(document_, UNO_QUERY_THROW), 0);
    for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
      // Names of one sheet live in that sheet's own list.
      const Reference<css::beans::XPropertySet> properties(sheetAt(sheet), UNO_QUERY_THROW);
      // Sheets without a NamedRanges property are skipped rather than asked, since
      // getPropertyValue throws for an unknown property.
      if (properties->getPropertySetInfo()->hasPropertyByName("NamedRanges")) collect(properties, sheet);
    }
    return {};
  });
  return answer;
}

CallResult LibreOfficeSession::addName(const std::string& name, const CellRange& cells) {
  return documentCall([&]() -> CallResult {
    if (cells.sheet < 1 || cells.sheet > sheetCount_) return CallResult::refused("no such sheet");
    const Reference<css::sheet::XNamedRanges> ranges(
        Reference<css::beans::XPropertySet>(document_, UNO_QUERY_THROW)->getPropertyValue("NamedRanges"),
        UNO_QUERY_THROW);
    // Names are added only to the workbook's list, so only that list is checked for a clash,
    // ignoring letter case.
    for (const OUString& existing : ranges->getElementNames()) {
      if (equalsIgnoringCase(utf8(existing), name)) return CallResult::refused("the name exists already: " + name);
    }
    const std::string sheetName = utf8(Reference<css::container::XNamed>(sheetAt(cells.sheet), UNO_QUERY_THROW)->getName());
    // The content is an absolute reference, so the base address given (the first cell, 0-based,
    // column before row) cannot shift it; type 0 sets none of the special-use flags.
    ranges->addNewByName(ustring(name), ustring(rangeReference(sheetName, cells)),
                         css::table::CellAddress(sal_Int16(cells.sheet - 1), cells.firstColumn - 1, cells.firstRow - 1), 0);
    return {};
  });
}

// Checks all it can without the office, then buffers the value; the office refuses it, if at all,
// only when the buffer is sent by the next workbook call or flush.
CallResult LibreOfficeSession::write(const CellPosition& cell, const SheetValue& value) {
  if (lost_) return CallResult::lostWith(lostReason_);
  if (!office_) return CallResult::refused("the office has ended");
  // Nothing goes to the office yet, but a gone office is told at once.
  if (auto gone = office_->goneReason(); !gone.empty()) return call([] { return CallResult{}; });
  if (!document_.is()) return CallResult::refused("no workbook is open");
  if (cell.sheet < 1 || cell.sheet > sheetCount_) return CallResult::refused("no such sheet");
  // size_ is the smaller of the format's limit and the office's sheet, as learnSheets left it.
  if (cell.row < 1 || cell.column < 1 || cell.row > size_.rows || cell.column > size_.columns) {
    return CallResult::refused("the cell lies beyond the sheet of this workbook's file format");
  }
  pending_.add(cell, value);
  return {};
}

CallResult LibreOfficeSession::flush() {
  // An empty workbook call whose only effect is sending the buffered writes, so their refusals
  // surface here.
  return documentCall([] { return CallResult{}; });
}

Answer<SheetValue> LibreOfficeSession::read(const CellPosition& cell) {
  Answer<SheetValue> answer;
  answer.result = documentCall([&]() -> CallResult {
    // A position outside the sheet makes getCellByPosition throw, which call() reports as a
    // refusal.
    const Reference<css::table::XCell> target = sheetAt(cell.sheet)->getCellByPosition(cell.column - 1, cell.row - 1);
    const auto type = target->getType();
    // A formula counts as a number only when its result type is a value; any other result is read
    // as the cell's text.
    bool number = type == css::table::CellContentType_VALUE;
    if (type == css::table::CellContentType_FORMULA) {
      sal_Int32 result = 0;
      Reference<css::beans::XPropertySet>(target, UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>= result;
      number = result == css::sheet::FormulaResult::VALUE;
    }
    if (type == css::table::CellContentType_EMPTY) {
      answer.value = std::monostate{};
    } else if (number) {
      answer.value = target->getValue();
    } else {
      answer.value = utf8(Reference<css::text::XText>(target, UNO_QUERY_THROW)->getString());
    }
    return {};
  });
  return answer;
}

CallResult LibreOfficeSession::removeComment(const CellPosition& cell) {
  return documentCall([&]() -> CallResult {
    const Reference<css::sheet::XSheetOperation> target(
        sheetAt(cell.sheet)->getCellRangeByPosition(cell.column - 1, cell.row - 1, cell.column - 1, cell.row - 1),
        UNO_QUERY_THROW);
    // Only the annotation of the one cell is cleared; its value and format stay.
    target->clearContents(css::sheet::CellFlags::ANNOTATION);
    return {};
  });
}

CallResult LibreOfficeSession::removeComments(const CellRange& cells) {
  return documentCall([&]() -> CallResult {
    if (cells.sheet < 1 || cells.sheet > sheetCount_ || cells.firstRow < 1 || cells.firstColumn < 1 ||
        cells.lastRow < cells.firstRow || cells.lastColumn < cells.firstColumn) {
      return CallResult::refused("no such cells");
    }
    // Beyond the format's sheet nothing is kept, and beyond the office's the range cannot reach.
    const int lastRow = std::min(cells.lastRow, size_.rows);
    const int lastColumn = std::min(cells.lastColumn, size_.columns);
    if (cells.firstRow > lastRow || cells.firstColumn > lastColumn) return {};
    const Reference<css::sheet::XSheetOperation> target(
        sheetAt(cells.sheet)->getCellRangeByPosition(cells.firstColumn - 1, cells.firstRow - 1, lastColumn - 1,
                                                     lastRow - 1),
        UNO_QUERY_THROW);
    target->clearContents(css::sheet::CellFlags::ANNOTATION);
    return {};
  });
}

CallResult LibreOfficeSession::setNumberFormat(const CellRange& cells, const std::string& code) {
  return documentCall([&]() -> CallResult {
    const Reference<css::util::XNumberFormats> formats =
        Reference<css::util::XNumberFormatsSupplier>(document_, UNO_QUERY_THROW)->getNumberFormats();
    // The code is read in en-US notation, so its separators are those of US English whatever the
    // office's locale.
    const css::lang::Locale english("en", "US", "");
    sal_Int32 key = formats->queryKey(ustring(code), english, false);
    // queryKey gives -1 when no such format exists yet; the code is then added and its new key
    // used.
    if (key == -1) key = formats->addNew(ustring(code), english);
    const Reference<css::beans::XPropertySet> range(
        sheetAt(cells.sheet)->getCellRangeByPosition(cells.firstColumn - 1, cells.firstRow - 1, cells.lastColumn - 1,
                                                     cells.lastRow - 1),
        UNO_QUERY_THROW);
    range->setPropertyValue("NumberFormat", Any(key));
    return {};
  });
}

CallResult LibreOfficeSession::runMacro(const std::string& name) {
  return documentCall([&]() -> CallResult {
    // The office's script provider would run it all the same.
    if (macros_ == Macros::Off) return CallResult::refused("macros are off for this workbook");
    const Reference<css::script::XLibraryContainer> libraries(
        Reference<css::beans::XPropertySet>(document_, UNO_QUERY_THROW)->getPropertyValue("BasicLibraries"),
        UNO_QUERY);
    const Reference<css::container::XNameAccess> libraryNames(libraries, UNO_QUERY);
    if (!libraryNames.is()) return CallResult::refused("the workbook has no macros");
    // Libraries are searched in the order the office lists them, each loaded so its module sources
    // can be read; the first module whose source declares the Sub runs it, and no other.
    for (const OUString& library : libraryNames->getElementNames()) {
      if (!libraries->isLibraryLoaded(library)) libraries->loadLibrary(library);
      const Reference<css::container::XNameAccess> modules(libraryNames->getByName(library), UNO_QUERY);
      if (!modules.is()) continue;
      for (const OUString& module : modules->getElementNames()) {
        OUString source;
        modules->getByName(module) >>= source;
        if (!declaresSub(utf8(source), name)) continue;
        // The script is addressed as library.module.name among the Basic macros stored in the
        // document.
        const auto script =
            Reference<css::script::provider::XScriptProviderSupplier>(document_, UNO_QUERY_THROW)
                ->getScriptProvider()
                ->getScript(ustring("vnd.sun.star.script:" + utf8(library) + "." + utf8(module) + "." + name +
                                    "?language=Basic&location=document"));
        Sequence<sal_Int16> outIndex;
        Sequence<Any> outValues;
        // The macro gets no arguments; its return value and out values are not used.
        script->invoke(Sequence<Any>(), outIndex, outValues);
        // A macro may add or remove sheets, so the count and size are learnt again.
        learnSheets();
        return {};
      }
    }
    return CallResult::refused("the workbook has no macro " + name);
  });
}

CallResult LibreOfficeSession::exportPdf(const std::string& path, int sheet) {
  return documentCall([&]() -> CallResult {
    // Sheet 0 exports the whole workbook; any other number passes that sheet as the selection the
    // PDF filter exports.
    if (sheet < 0 || sheet > sheetCount_) return CallResult::refused("no such sheet");
    Sequence<css::beans::PropertyValue> filterData;
    if (sheet > 0) filterData = properties({property("Selection", Any(sheetAt(sheet)))});
    Reference<css::frame::XStorable>(document_, UNO_QUERY_THROW)
        ->storeToURL(ustring(fileUrl(path)),
                     properties({property("FilterName", Any(OUString("calc_pdf_Export"))),
                                 property("FilterData", Any(filterData))}));
    return {};
  });
}

CallResult LibreOfficeSession::storeAs(const std::string& path) {
  // The filter is chosen from the path before any office call; an empty filter means the office
  // cannot store that format, refused only once pending writes are sent.
  const std::string filter = storeFilterFor(path);
  return documentCall([&]() -> CallResult {
    if (filter.empty()) return CallResult::refused("the office cannot store the format of " + path);
    // The target is noted before the store, as an edited workbook is before its load.
    office_->noteDocument(path);
    Reference<css::frame::XStorable>(document_, UNO_QUERY_THROW)
        ->storeAsURL(ustring(fileUrl(path)),
                     properties({property("FilterName", Any(ustring(filter))), property("Overwrite", Any(true))}));
    // size_ is reset from the new format before learnSheets, since learnSheets can only shrink it.
    size_ = sheetSizeOf(path);
    learnSheets();
    return {};
  });
}

CallResult LibreOfficeSession::save() {
  return documentCall([&]() -> CallResult {
    const Reference<css::frame::XStorable> storable(document_, UNO_QUERY_THROW);
    // A workbook from openNew has no location until storeAs gives it one.
    if (!storable->hasLocation()) return CallResult::refused("the workbook has no file yet");
    // The office opens a workbook whose lock another office holds read-only;
    // its store would say no more than where in its source it refused.
    if (storable->isReadonly()) {
      return CallResult::refused("the workbook is open read-only: another office holds its lock");
    }
    storable->store();
    return {};
  });
}

CallResult LibreOfficeSession::close() {
  return call([&]() -> CallResult {
    if (!document_.is()) return CallResult::refused("no workbook is open");
    closeDocument();
    return {};
  });
}

CallResult LibreOfficeSession::quit() {
  if (lost_) return CallResult::lostWith(lostReason_);
  if (!office_) return CallResult::refused("the office has ended");
  // Closing may itself find the office gone and mark the session lost, so that is checked again
  // before ending the office.
  if (document_.is()) close();
  if (lost_) return CallResult::lostWith(lostReason_);
  office_->end();
  // With office_ reset, later calls are refused as an ended office and the destructor does
  // nothing.
  office_.reset();
  return {};
}

void LibreOfficeSession::abandon() {
  // Drops the workbook and the buffered writes without closing or sending them, and gives up the
  // office through abandon rather than end; a session without an office only drops its references.
  pending_ = {};
  document_.clear();
  spreadsheet_.clear();
  if (!office_) return;
  office_->abandon();
  office_.reset();
}

}  // namespace qm::platform::libreoffice
