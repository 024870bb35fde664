/*
 * Builds a spreadsheet template file from a TemplateSpec by driving a running office over UNO.
 * build() picks a store filter from the path, loads a new hidden Calc document and hands it to a
 * local Workbook wrapper, which owns the document and closes it at the end. build() calls the
 * wrapper in a fixed order: sheets, defined names, cell values, comments and number formats, then
 * an optional marker macro, then sheet protection, and storing last. Positions in the spec are
 * 1-based, so the wrapper subtracts one for the UNO calls and the Basic source, but keeps them
 * 1-based in the VBA source. UNO exceptions are rethrown as std::runtime_error naming the path.
 */
#include "testsupport/uno_template_builder.h"

#include <stdexcept>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSheetAnnotationsSupplier.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <osl/file.hxx>

#include "platform/spreadsheet/cell_words.h"
#include "platform/spreadsheet/libreoffice/running_office.h"
#include "platform/spreadsheet/libreoffice/store_filters.h"
#include "platform/spreadsheet/workbook_format.h"

namespace qm::testsupport {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using platform::CellPosition;
using platform::columnLetters;
using rtl::OUString;
using rtl::OUStringToOString;

// Copies the listed properties into the UNO sequence that the loader and storer calls take,
// narrowing the count to sal_Int32.
css::uno::Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list) {
  return css::uno::Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

OUString ustring(const std::string& text) { return OUString::fromUtf8(text.c_str()); }

css::beans::PropertyValue property(const char* name, const Any& value) {
  return css::beans::PropertyValue(OUString::createFromAscii(name), 0, value, css::beans::PropertyState_DIRECT_VALUE);
}

// Builds an absolute range in the office's formula syntax from a 1-based range. For sheet "Data",
// rows 2 to 5 and columns whose letters are B and D, the result is $'Data'.$B$2:$D$5. The sheet
// name is always quoted.
std::string reference(const std::string& sheet, const platform::CellRange& cells) {
  const auto cell = [](int row, int column) { return "$" + columnLetters(column) + "$" + std::to_string(row); };
  return "$'" + sheet + "'." + cell(cells.firstRow, cells.firstColumn) + ":" + cell(cells.lastRow, cells.lastColumn);
}

// Macro lines, Basic and VBA alike, that wait, then save a text file of
// each name of `saved.second` beside the workbook, reached by the
// workbook's own URL, holding the workbook's file name. A name with a
// folder ("notes/note.txt") makes that folder first.
std::string savingLines(const std::pair<int, std::vector<std::string>>& saved) {
  std::string lines = "  Wait " + std::to_string(saved.first) +
                      "\n"
                      "  Dim parts\n"
                      "  parts = Split(ThisComponent.getURL(), \"/\")\n"
                      "  Dim workbook As String\n"
                      "  workbook = parts(UBound(parts))\n"
                      "  Dim file As Integer\n";
  // Each name overwrites the same last part, so one name's path never builds on another's.
  for (const std::string& name : saved.second) {
    const auto slash = name.rfind('/');
    // Only the last slash splits the name: for "a/b/c.txt" the folder passed to MkDir is "a/b".
    if (slash != std::string::npos) {
      lines += "  parts(UBound(parts)) = \"" + name.substr(0, slash) +
               "\"\n"
               "  MkDir ConvertFromURL(Join(parts, \"/\"))\n";
    }
    lines += "  parts(UBound(parts)) = \"" + name +
             "\"\n"
             "  file = FreeFile\n"
             "  Open ConvertFromURL(Join(parts, \"/\")) For Output As #file\n"
             "  Print #file, workbook\n"
             "  Close #file\n";
  }
  // Every line ends in a newline, so the marker methods can splice the text straight in before End
  // Sub, inside the Quillmark sub.
  return lines;
}

// Wraps one loaded spreadsheet document. It holds the document and its sheet collection and takes
// 1-based sheet, row and column positions. Because the destructor closes the document, the
// document is also closed when a build step throws.
class Workbook {
 public:
  // UNO_QUERY_THROW makes construction throw a UNO exception when the loaded component is not a
  // spreadsheet document; build catches it.
  explicit Workbook(const Reference<css::lang::XComponent>& document)
      : document_(document), sheets_(Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY_THROW)->getSheets()) {}
  ~Workbook() {
    try {
      // The destructor also runs while build unwinds from a failure, so it must not throw.
      Reference<css::util::XCloseable>(document_, UNO_QUERY_THROW)->close(true);
    } catch (const css::uno::Exception&) {
      // the office goes with the builder
    }
  }

  // A new Calc document starts with a sheet, so the first spec sheet renames it instead of adding
  // one. Each later sheet is inserted at index i, right after the ones before it. An empty list
  // leaves the starting sheet as it is.
  void addSheets(const std::vector<TemplateSheet>& sheets) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (i == 0) {
        Reference<css::container::XNamed>(sheet(1), UNO_QUERY_THROW)->setName(ustring(sheets[0].name));
      } else {
        sheets_->insertNewByName(ustring(sheets[i].name), sal_Int16(i));
      }
    }
    // Hidden only once they all exist: the office keeps one sheet visible.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (!sheets[i].visible) {
        // Spec index i is position i + 1 because sheet() takes 1-based positions.
        Reference<css::beans::XPropertySet>(sheet(int(i) + 1), UNO_QUERY_THROW)->setPropertyValue("IsVisible", Any(false));
      }
    }
  }

  // Once the sheet's content is in: the office refuses it to the builder too.
  void protectSheets(const std::vector<TemplateSheet>& sheets) {
    // Spec index i maps to position i + 1, matching addSheets; sheets not marked protected are
    // left untouched.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (sheets[i].protectedSheet) Reference<css::util::XProtectable>(sheet(int(i) + 1), UNO_QUERY_THROW)->protect("");
    }
  }

  // Turns a 1-based position into the container's 0-based index. Position 0, or one past the last
  // sheet, makes getByIndex throw a UNO exception, which build turns into std::runtime_error.
  Reference<css::sheet::XSpreadsheet> sheet(int position) const {
    return Reference<css::sheet::XSpreadsheet>(
        Reference<css::container::XIndexAccess>(sheets_, UNO_QUERY_THROW)->getByIndex(position - 1), UNO_QUERY_THROW);
  }

  std::string sheetName(int position) const {
    return OUStringToOString(Reference<css::container::XNamed>(sheet(position), UNO_QUERY_THROW)->getName(),
                             RTL_TEXTENCODING_UTF8)
        .getStr();
  }

  // Scope 0 puts the name in the document's NamedRanges; any other scope puts it in that sheet's
  // own NamedRanges. The content is the absolute reference of name.cells. The base address is the
  // first cell of that sheet, and type 0 sets no range flags.
  void addName(const platform::DefinedName& name) {
    const Reference<css::beans::XPropertySet> owner =
        name.scopeSheet == 0 ? Reference<css::beans::XPropertySet>(document_, UNO_QUERY_THROW)
                             : Reference<css::beans::XPropertySet>(sheet(name.scopeSheet), UNO_QUERY_THROW);
    Reference<css::sheet::XNamedRanges>(owner->getPropertyValue("NamedRanges"), UNO_QUERY_THROW)
        ->addNewByName(ustring(name.name), ustring(reference(sheetName(name.cells.sheet), name.cells)),
                       css::table::CellAddress(sal_Int16(name.cells.sheet - 1), 0, 0), 0);
  }

  // Row and column go into getCellByPosition 0-based. A double sets the cell's number and a string
  // sets its text; any other alternative of the value leaves the cell untouched.
  void setCell(const CellPosition& position, const platform::SheetValue& value) {
    const auto cell = sheet(position.sheet)->getCellByPosition(position.column - 1, position.row - 1);
    if (const auto* number = std::get_if<double>(&value)) cell->setValue(*number);
    if (const auto* text = std::get_if<std::string>(&value)) {
      Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ustring(*text));
    }
  }

  // The annotation address takes sheet, column and row, each made 0-based, in that order.
  void addComment(const CellPosition& position, const std::string& text) {
    Reference<css::sheet::XSheetAnnotationsSupplier>(sheet(position.sheet), UNO_QUERY_THROW)
        ->getAnnotations()
        ->insertNew(css::table::CellAddress(sal_Int16(position.sheet - 1), position.column - 1, position.row - 1),
                    ustring(text));
  }

  // Looks the code up under en-US first and adds it only when queryKey returns -1 for not found. A
  // code the document already knows, such as a built-in one, therefore reuses its existing key.
  void setNumberFormat(const platform::CellRange& cells, const std::string& code) {
    const auto formats = Reference<css::util::XNumberFormatsSupplier>(document_, UNO_QUERY_THROW)->getNumberFormats();
    const css::lang::Locale english("en", "US", "");
    sal_Int32 key = formats->queryKey(ustring(code), english, false);
    if (key == -1) key = formats->addNew(ustring(code), english);
    // The 1-based range becomes a 0-based cell range, and the key goes into that range's
    // NumberFormat property.
    Reference<css::beans::XPropertySet>(sheet(cells.sheet)->getCellRangeByPosition(
                                            cells.firstColumn - 1, cells.firstRow - 1, cells.lastColumn - 1,
                                            cells.lastRow - 1),
                                        UNO_QUERY_THROW)
        ->setPropertyValue("NumberFormat", Any(key));
  }

  // Basic in the document's "Standard" library.
  void addBasicMarker(const CellPosition& cell, const std::string& text, const std::string& more) {
    // Creates Standard only when the container lacks it. The generated sub addresses the cell
    // 0-based: sheet 1, column 2, row 3 gives getByIndex(0).getCellByPosition(1, 2). The text goes
    // between quotes as given, and the saving lines run after the write.
    const auto libraries = basicLibraries();
    if (!libraries->hasByName("Standard")) libraries->createLibrary("Standard");
    Reference<css::container::XNameContainer>(libraries->getByName("Standard"), UNO_QUERY_THROW)
        ->insertByName("Marker", Any(ustring("Sub Quillmark\n  ThisComponent.Sheets.getByIndex(" +
                                             std::to_string(cell.sheet - 1) + ").getCellByPosition(" +
                                             std::to_string(cell.column - 1) + ", " + std::to_string(cell.row - 1) +
                                             ").setString(\"" + text + "\")\n" + more + "End Sub\n")));
  }

  // A VBA project as Excel keeps it: compatibility mode, project and
  // library "VBAProject", the module known as a normal module before its
  // source goes in.
  void addVbaMarker(const CellPosition& cell, const std::string& text, const std::string& more) {
    const auto libraries = basicLibraries();
    const Reference<css::script::vba::XVBACompatibility> compatibility(libraries, UNO_QUERY_THROW);
    // Compatibility mode and the project name are set on the library container before the
    // VBAProject library is created or fetched.
    compatibility->setVBACompatibilityMode(true);
    compatibility->setProjectName("VBAProject");
    if (!libraries->hasByName("VBAProject")) libraries->createLibrary("VBAProject");
    const Reference<css::container::XNameContainer> library(libraries->getByName("VBAProject"), UNO_QUERY_THROW);
    css::script::ModuleInfo info;
    info.ModuleType = css::script::ModuleType::NORMAL;
    Reference<css::script::vba::XVBAModuleInfo>(library, UNO_QUERY_THROW)->insertModuleInfo("Marker", info);
    // The VBA source keeps the spec's 1-based indices, and Cells takes the row before the column:
    // sheet 1, row 3, column 2 gives Worksheets(1).Cells(3, 2).
    library->insertByName("Marker", Any(ustring("Option VBASupport 1\nSub Quillmark()\n  ThisWorkbook.Worksheets(" +
                                                std::to_string(cell.sheet) + ").Cells(" + std::to_string(cell.row) +
                                                ", " + std::to_string(cell.column) + ").Value = \"" + text +
                                                "\"\n" + more + "End Sub\n")));
  }

  // The system path becomes a file URL for storeToURL, which writes the document with the given
  // filter and overwrites any file already at that path.
  void store(const std::string& path, const std::string& filter) {
    OUString url;
    osl::FileBase::getFileURLFromSystemPath(ustring(path), url);
    Reference<css::frame::XStorable>(document_, UNO_QUERY_THROW)
        ->storeToURL(url, properties({property("FilterName", Any(ustring(filter))), property("Overwrite", Any(true))}));
  }

 private:
  // The document's BasicLibraries property is the container that both marker kinds add their
  // library to.
  Reference<css::script::XLibraryContainer> basicLibraries() const {
    return Reference<css::script::XLibraryContainer>(
        Reference<css::beans::XPropertySet>(document_, UNO_QUERY_THROW)->getPropertyValue("BasicLibraries"),
        UNO_QUERY_THROW);
  }

  // Owned for the wrapper's lifetime and closed by the destructor.
  Reference<css::lang::XComponent> document_;
  // Fetched once in the constructor; sheet() and addSheets both work through it.
  Reference<css::sheet::XSpreadsheets> sheets_;
};

}  // namespace

// Passes an empty option set. On failure start returns null and fills error, which goes into the
// thrown message.
UnoTemplateBuilder::UnoTemplateBuilder() {
  std::string error;
  office_ = platform::libreoffice::RunningOffice::start({}, error);
  if (!office_) throw std::runtime_error("no office for the template builder: " + error);
}

UnoTemplateBuilder::~UnoTemplateBuilder() = default;

// The filter is chosen from the path before anything touches the office, so an unknown extension
// throws without loading a document.
void UnoTemplateBuilder::build(const TemplateSpec& spec, const std::string& path) {
  const std::string filter = platform::libreoffice::storeFilterFor(path);
  if (filter.empty()) throw std::runtime_error("no template format for " + path);
  try {
    // Declared before book, so the guard outlives the Workbook destructor and covers the whole
    // build, including the close.
    const auto guard = office_->bound();
    const Reference<css::frame::XComponentLoader> loader(office_->connection().desktop(), UNO_QUERY_THROW);
    Workbook book(loader->loadComponentFromURL("private:factory/scalc", "_blank", 0, properties({property("Hidden", Any(true))})));
    // Sheets come first because names, cells, comments and formats refer to them by position, and
    // addName reads sheet names.
    book.addSheets(spec.sheets);
    for (const auto& name : spec.names) book.addName(name);
    for (const auto& [cell, value] : spec.cells) book.setCell(cell, value);
    for (const auto& [cell, text] : spec.comments) book.addComment(cell, text);
    for (const auto& [cells, code] : spec.numberFormats) book.setNumberFormat(cells, code);
    // Only .xlsm gets a VBA marker, and only .ods or .ots gets a Basic one; any other extension
    // gets no macro. savedAfterMilliseconds has an effect only together with a marker.
    if (spec.marker) {
      const std::string extension = platform::extensionOf(path);
      const std::string saving = spec.savedAfterMilliseconds ? savingLines(*spec.savedAfterMilliseconds) : "";
      if (extension == ".xlsm") book.addVbaMarker(spec.marker->first, spec.marker->second, saving);
      if (extension == ".ods" || extension == ".ots") {
        book.addBasicMarker(spec.marker->first, spec.marker->second, saving);
      }
    }
    // Protection follows all content, and storing comes last, so the file holds every step.
    book.protectSheets(spec.sheets);
    book.store(path, filter);
  } catch (const css::uno::Exception& exception) {
    throw std::runtime_error("building " + path + " failed: " +
                             std::string(OUStringToOString(exception.Message, RTL_TEXTENCODING_UTF8).getStr()));
  }
}

}  // namespace qm::testsupport
