#include "app/engine/names/output_names.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMaxNumberedNames = 100000;
constexpr char kErrorMark[] = ".Error";
constexpr char kTemporaryExtension[] = ".tmp";
constexpr char kWorksheetExtension[] = ".xls";
constexpr char kCustomerTextExtension[] = "txt";

// Text outputs are written as "<base>.tmp" and renamed; a failed one keeps its
// whole final name before ".Error.".
OutputFile renamedText(const OutputNaming& naming, const std::string& base, const std::string& extension) {
  const std::string final = naming.explicitTarget ? base : base + "." + extension;
  return {base + kTemporaryExtension, final, final + kErrorMark + "." + extension};
}

// Workbooks are written under their final name; a failed one gets ".Error"
// before its extension.
OutputFile workbook(const std::string& base, const std::string& extension) {
  return {base + extension, base + extension, base + kErrorMark + extension};
}

bool taken(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string numbered(const OutputNaming& naming, const std::string& base, unsigned number) {
  if (number == 0) return base;
  if (!naming.explicitTarget) return base + std::to_string(number);
  const fs::path path(base);
  return (path.parent_path() / (path.stem().string() + std::to_string(number) + path.extension().string())).string();
}

}  // namespace

std::optional<std::int32_t> outputKind(double targetformat) {
  for (const std::int32_t kind : {kKindCsv, kKindWorksheet, kKindTemplate, kKindCustomerText}) {
    if (targetformat == kind) return kind;
  }
  return std::nullopt;
}

std::vector<OutputFile> outputFiles(const OutputNaming& naming, const std::string& targetBase) {
  switch (naming.kind) {
    case kKindCsv:
      return {renamedText(naming, targetBase, naming.fileextension)};
    case kKindWorksheet:
      return {workbook(targetBase, kWorksheetExtension)};
    case kKindTemplate:
      if (naming.alarmSuffix) {
        return {workbook(targetBase, naming.workbookExtension),
                workbook(targetBase + *naming.alarmSuffix, naming.workbookExtension)};
      }
      return {workbook(targetBase, naming.workbookExtension)};
    case kKindCustomerText:
      return {renamedText(naming, targetBase, kCustomerTextExtension)};
    default:
      return {};
  }
}

std::string freeTargetBase(const OutputNaming& naming, const std::string& targetBase) {
  for (unsigned number = 0; number < kMaxNumberedNames; ++number) {
    const std::string candidate = numbered(naming, targetBase, number);
    bool free = true;
    for (const OutputFile& file : outputFiles(naming, candidate)) {
      free = free && !taken(file.written) && !taken(file.final) && !taken(file.failed);
    }
    if (free) return candidate;
  }
  throw std::runtime_error("no free name for the output " + targetBase);
}

}  // namespace qm::engine
