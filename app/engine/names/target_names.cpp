#include "app/engine/names/target_names.h"

#include <optional>
#include <string_view>

#include "app/engine/frame/message_loop.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/reports/error_report.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/status_list.h"
#include "app/services/helpers/text_helpers.h"

namespace qm::engine {
namespace {

using services::TargetNameElements;

constexpr char kTokenMark = '$';
constexpr char kPathSeparator = '/';
constexpr char kSafeCharacter = '_';

// The greatest token length after "$" by its first character; 0: no token.
std::size_t greatestTokenLength(char first) {
  switch (first) {
    case 'O': case 'B': case 'F': case '1': case '2': case '3': case '4':
      return 1;
    case 'C': case 'D': case 'M': case 'm': case 'H': case 'S':
      return 2;
    case 'Y': case 'L':
      return 4;
    default:
      return 0;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A recorder text that may stand in a file name, never as a separator (the
// name check after the expansion takes the control characters). An empty
// text stays empty: "$O_$B" without a batch is "<name>_".
std::string safeElement(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == ':') c = kSafeCharacter;
  }
  return safe;
}

// An expanded path component that would name no folder of its own (empty),
// this folder or the one above becomes "_".
std::string ownComponent(std::string component) {
  if (component.empty() || component == "." || component == "..") return std::string(1, kSafeCharacter);
  return component;
}

std::string tokenValue(const TargetNameElements& elements, std::string_view token) {
  if (token == "Y") return "$Y";
  if (token == "YYY") return safeElement(elements.ti_YY) + "Y";
  for (const auto& element : services::kTargetNameElements) {
    if (element.token == token) return safeElement(elements.*element.text);
  }
  return {};  // a token that names nothing
}

std::string expandTokens(const TargetNameElements& elements, std::string_view pattern) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != kTokenMark) {
      out += pattern[i++];
      continue;
    }
    if (i + 1 == pattern.size()) {
      out += kTokenMark;
      break;
    }
    const char first = pattern[i + 1];
    const std::size_t greatest = greatestTokenLength(first);
    if (greatest == 0) {
      out += kTokenMark;
      out += first;
      i += 2;
      continue;
    }
    std::string token(1, first);
    std::size_t next = i + 2;
    while (token.size() < greatest && next < pattern.size() &&
           (isDigit(pattern[next]) || pattern[next] == token.back())) {
      token += pattern[next++];
    }
    out += tokenValue(elements, token);
    i = next;
  }
  return out;
}

// Component by component, so that no element can add or remove a folder
// level; nothing when a literal ".." beyond the fixed root would climb out of it.
std::optional<std::string> expandFolderTemplate(const TargetNameElements& elements, std::string_view folderTemplate) {
  std::string out;
  bool beyondRoot = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = folderTemplate.find(kPathSeparator, start);
    const std::string_view component = folderTemplate.substr(start, end - start);
    const bool withToken = component.find(kTokenMark) != std::string_view::npos;
    beyondRoot = beyondRoot || withToken;
    if (beyondRoot && !withToken && component == "..") return std::nullopt;
    out += withToken ? ownComponent(expandTokens(elements, component)) : std::string(component);
    if (end == std::string_view::npos) return out;
    out += kPathSeparator;
    start = end + 1;
  }
}

// The folder text made valid as a path while it keeps its separators: the
// path rules name "/" among the characters a name may not hold.
std::string validFolder(const std::string& folder) {
  std::string valid = services::fkt_validfilename(folder, true);
  for (std::size_t i = 0; i < folder.size() && i < valid.size(); ++i) {
    if (folder[i] == kPathSeparator) valid[i] = kPathSeparator;
  }
  return valid;
}

// The last character of a UTF-8 text, whole.
std::string lastCharacter(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  return text.substr(start);
}

}  // namespace

void fkt_convertfilename(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath) {
  services::ProgramContext& context = engine.program;
  services::Trap trap(context, "fkt_convertfilename()");
  try {
    trap.step(10);
    const std::string fileName = services::Cls_APIFile::GetFileName(sourcePath);
    const std::string extension = sourceExtension(fileName);
    const std::string baseName = services::Cls_APIFile::GetFileNoExtension(fileName);
    trap.step(20);
    services::fkt_lststatus(context, services::fkt_translatemsg(context, "puzzlefilename"));
    letMessagesRun(context.runtime);
    trap.step(30);
    if (const auto family = familyOfExtension(extension)) {
      converters.of(*family).fileElements(engine, sourcePath);
    } else {
      services::sub_resetfileelements(context.targetNameElements);
    }
    trap.step(40);
    context.targetNameElements.ti_O = baseName;
    context.targetNameElements.ti_C = lastCharacter(baseName);
  } catch (...) {
    trap.report();
  }
}

std::string fkt_FormatName(services::ProgramContext& context, const std::string& pattern, bool isPath) {
  services::Trap trap(context, "fkt_FormatName()");
  try {
    trap.step(10);
    const TargetNameElements& elements = context.targetNameElements;
    if (context.options.targetname == 0 && !isPath) return elements.ti_O;
    trap.step(20);
    if (isPath) {
      const auto folder = expandFolderTemplate(elements, pattern);
      return folder ? validFolder(*folder) : std::string();
    }
    trap.step(30);
    const std::string name = services::fkt_validfilename(expandTokens(elements, pattern), false);
    // The name is the last component of the target path.
    return name.empty() ? elements.ti_O : ownComponent(name);
  } catch (...) {
    trap.report();
    return {};
  }
}

}  // namespace qm::engine
