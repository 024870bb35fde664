#include "app/engine/names/output_names.h"

#include <algorithm>
#include <filesystem>

#include "app/engine/names/fitted_name.h"
#include "platform/held_files/own_hidden_names.h"
#include "platform/held_files/work_folder.h"

namespace qm::engine {
namespace {

constexpr char kErrorMark[] = ".Error";
constexpr char kTemporaryExtension[] = ".tmp";
constexpr char kWorksheetExtension[] = ".xls";
constexpr char kCustomerTextExtension[] = "txt";

// What follows stem and number in each name of one output.
struct Tails {
  std::string written;
  std::string final;
  std::string failed;
};

// Text outputs are written as "<base>.tmp" and renamed; a failed one keeps its
// whole final name before ".Error.".
Tails renamedText(const OutputNaming& naming, const std::string& extension) {
  const std::string final = naming.explicitTarget ? std::string() : "." + extension;
  return {kTemporaryExtension, final, final + kErrorMark + "." + extension};
}

// A worksheet is written as "<base>.tmp" too; a failed one gets ".Error"
// before its extension.
Tails worksheet() {
  return {kTemporaryExtension, kWorksheetExtension, std::string(kErrorMark) + kWorksheetExtension};
}

// Template workbooks are written under their final name in the work folder
// (writtenWorkbook); a failed workbook gets ".Error" before its extension.
Tails workbook(const std::string& name, const std::string& extension) {
  return {name + extension, name + extension, name + kErrorMark + extension};
}

std::vector<Tails> tailsOf(const OutputNaming& naming) {
  switch (naming.kind) {
    case kKindCsv:
      return {renamedText(naming, naming.fileextension)};
    case kKindWorksheet:
      return {worksheet()};
    case kKindTemplate:
      if (naming.alarmSuffix) {
        return {workbook("", naming.workbookExtension), workbook(*naming.alarmSuffix, naming.workbookExtension)};
      }
      return {workbook("", naming.workbookExtension)};
    case kKindCustomerText:
      return {renamedText(naming, kCustomerTextExtension)};
    default:
      return {};
  }
}

}  // namespace

std::string writtenWorkbook(const std::string& finalPath) {
  const std::filesystem::path path(finalPath);
  const std::string workFolder = platform::userFolderName(std::string(platform::kWorkFolderStem));
  return (path.parent_path() / workFolder / path.filename()).string();
}

std::optional<std::int32_t> outputKind(double targetformat) {
  for (const std::int32_t kind : {kKindCsv, kKindWorksheet, kKindTemplate, kKindCustomerText}) {
    if (targetformat == kind) return kind;
  }
  return std::nullopt;
}

OutputTarget outputTarget(const OutputNaming& naming, const std::string& targetBase, unsigned number,
                          unsigned writtenNumber) {
  // The number, and an explicit target's own extension, belong to every suffix.
  std::string stem = targetBase;
  std::string middle = number == 0 ? std::string() : std::to_string(number);
  if (naming.explicitTarget) {
    const std::filesystem::path path(targetBase);
    const std::string extension = path.extension().string();
    stem.resize(stem.size() - extension.size());
    middle += extension;
  }
  // Only the written name and the base the converter writes it from carry it.
  const std::string writtenMark = writtenNumber == 0 ? std::string() : "." + std::to_string(writtenNumber);
  const std::vector<Tails> tails = tailsOf(naming);
  OutputTarget target;
  if (tails.empty()) return target;
  const std::string& longest =
      std::max_element(tails.begin(), tails.end(), [](const Tails& a, const Tails& b) {
        return a.written.size() < b.written.size();
      })->written;
  const std::string fitted = fittedName(stem, middle + writtenMark + longest, naming.nameLimit);
  target.base = fitted.substr(0, fitted.size() - longest.size());
  for (const Tails& t : tails) {
    // A template workbook is written under its final name in the work folder.
    const std::string final = t.final == t.written ? target.base + t.written
                                                   : fittedName(stem, middle + t.final, naming.nameLimit);
    const std::string written = naming.kind == kKindTemplate ? writtenWorkbook(final) : target.base + t.written;
    target.files.push_back({written, final, fittedName(stem, middle + t.failed, naming.nameLimit)});
  }
  return target;
}

}  // namespace qm::engine
