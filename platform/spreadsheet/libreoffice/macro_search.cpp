/*
 * Tells whether a Basic module's source declares a given Sub, scanning it line by line. Each line
 * has its leading blanks skipped, an optional Public or else Private taken, then "Sub" and the
 * name are matched with letter case ignored. For example, "  public sub Run()" matches "run", but
 * "Sub Runner" does not, because a name character follows.
 */
#include "platform/spreadsheet/libreoffice/macro_search.h"

#include <cctype>
#include <string>

#include "platform/text/ascii_case.h"

namespace qm::platform::libreoffice {
namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Takes the word at `at` when it is `word` (case ignored) and is followed by
// blanks; moves `at` past them.
bool takeWord(std::string_view line, std::size_t& at, std::string_view word) {
  // The word must be followed by at least one blank or tab, so a line that ends right after "Sub"
  // never matches.
  if (line.size() < at + word.size() || !equalsIgnoringCase(line.substr(at, word.size()), word)) return false;
  std::size_t end = at + word.size();
  if (end >= line.size() || (line[end] != ' ' && line[end] != '\t')) return false;
  while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
  at = end;
  return true;
}

}  // namespace

bool declaresSub(std::string_view source, std::string_view name) {
  std::size_t start = 0;
  // Using <= with start = end + 1 still scans the last line, and ends once start passes the size.
  // An empty source is read as one empty line, which yields false.
  while (start <= source.size()) {
    // Either \r or \n ends a line, so "\r\n" leaves an empty line between them, which is passed
    // over.
    std::size_t end = source.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view line = source.substr(start, end - start);
    std::size_t at = line.find_first_not_of(" \t");
    if (at != std::string_view::npos) {
      if (!takeWord(line, at, "Public")) takeWord(line, at, "Private");
      if (takeWord(line, at, "Sub") && line.size() >= at + name.size() &&
          equalsIgnoringCase(line.substr(at, name.size()), name) &&
          (at + name.size() == line.size() || !isNameChar(line[at + name.size()]))) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

}  // namespace qm::platform::libreoffice
