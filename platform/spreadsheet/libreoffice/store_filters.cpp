/*
 * Maps a workbook path to the office filter used to store it, and lists the extensions it can
 * store; both functions read the same fixed table, so a format added to the table becomes storable
 * and listed at once.
 */
#include "platform/spreadsheet/libreoffice/store_filters.h"

#include <array>
#include <utility>

#include "platform/spreadsheet/workbook_format.h"

namespace qm::platform::libreoffice {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 7> kFilters{{
    {".xls", "MS Excel 97"},
    {".xlt", "MS Excel 97 Vorlage/Template"},
    {".xlsx", "Calc MS Excel 2007 XML"},
    {".xlsm", "Calc MS Excel 2007 VBA XML"},
    {".xltx", "Calc MS Excel 2007 XML Template"},
    {".ods", "calc8"},
    {".ots", "calc8_template"},
}};

}  // namespace

std::string storeFilterFor(const std::string& path) {
  const std::string extension = extensionOf(path);
  // The compare is exact, so whether case is ignored depends only on what extensionOf returns.
  for (const auto& [known, filter] : kFilters) {
    if (extension == known) return filter;
  }
  // An empty name tells the caller the format has no store filter; ".xlsb", for example, falls
  // through every entry.
  return {};
}

std::vector<std::string> storableExtensions() {
  std::vector<std::string> extensions;
  // The extensions come out in the table's order, each with its leading dot.
  for (const auto& filter : kFilters) extensions.emplace_back(filter.first);
  return extensions;
}

}  // namespace qm::platform::libreoffice
