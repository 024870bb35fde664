/*
 * Holds an INI file as a list of lines, answers lookups and applies edits, leaving every line it
 * does not touch as it was. The constructor takes off a UTF-8 byte order mark and picks the line
 * ending from the first line. text() puts both back and ends every line, the last one included,
 * with that ending. findSection and findKey locate the first case-insensitive match for all reads
 * and edits. Each edit looks them up again, because inserts and erases shift line indices.
 */
#include "app/services/ini_registry/ini_document.h"

#include "platform/text/ascii_case.h"

namespace qm::services {
namespace {

using platform::equalsIgnoringCase;

constexpr std::string_view kBlanks = " \t";
// Kept aside so it never becomes part of the first section or key name.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> headerName(std::string_view line) {
  line = trimmed(line);
  // Anything after "]" is ignored, and without a "]" the rest of the line is the name, so "[a"
  // names section "a".
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return trimmed(line.substr(0, line.find(']')));
}

// The key name of a key line, or nothing for a line without "=".
std::optional<std::string_view> keyName(std::string_view line) {
  const auto equals = line.find('=');
  // A header such as "[a=b]" contains "=" but is not a key; isWritableKey refuses a leading "["
  // for the same reason.
  if (equals == std::string_view::npos || headerName(line)) return std::nullopt;
  return trimmed(line.substr(0, equals));
}

std::string keyLine(std::string_view key, std::string_view stored) {
  return std::string(key) + "=" + std::string(stored);
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) {
    byteOrderMark_ = kUtf8ByteOrderMark;
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  const auto firstEnd = text.find('\n');
  // Only the first line decides, so a file with mixed endings is written back wholly with this one
  // ending.
  if (firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r') lineEnd_ = "\r\n";
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    // Removed on each line so that CRLF files read like LF files.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines_.emplace_back(line);
    // A last line without a line break still becomes a line; an empty text gives no lines.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

std::string IniDocument::text() const {
  std::string out = byteOrderMark_;
  for (const auto& line : lines_) out.append(line).append(lineEnd_);
  return out;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = headerName(lines_[i]);
    // Lines before the first header belong to no section, so keys there are never found.
    if (!name || !equalsIgnoringCase(*name, trimmed(section))) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !headerName(lines_[end])) ++end;
    // The range runs to the next header or to the end of the file, so blank and comment lines at
    // its tail belong to it.
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto name = keyName(lines_[i]);
    // The first match wins; a later key of the same name is neither read nor edited.
    if (name && equalsIgnoringCase(*name, trimmed(key))) return i;
  }
  return std::nullopt;
}

std::string IniDocument::storedValue(std::size_t line) const {
  const std::string_view text = lines_[line];
  // Precondition: the line is a key line returned by findKey, so it contains "=".
  return std::string(trimmed(text.substr(text.find('=') + 1)));
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  const auto range = findSection(section);
  if (!range) return std::nullopt;
  const auto line = findKey(*range, key);
  if (!line) return std::nullopt;
  std::string stored = storedValue(*line);
  // Only one pair of quotes at both ends is removed; a lone '"' stays.
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') stored = stored.substr(1, stored.size() - 2);
  return stored;
}

std::optional<std::vector<std::string>> IniDocument::keys(std::string_view section) const {
  const auto range = findSection(section);
  if (!range) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (const auto name = keyName(lines_[i])) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> IniDocument::sections() const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (const auto name = headerName(line)) names.emplace_back(*name);
  }
  return names;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view stored) {
  const auto range = findSection(section);
  if (!range) {
    // A missing section is appended at the end of the file, with the key as its only line.
    lines_.push_back("[" + std::string(trimmed(section)) + "]");
    lines_.push_back(keyLine(trimmed(key), stored));
    return;
  }
  if (const auto line = findKey(*range, key)) {
    // The name keeps its spelling in the file.
    const std::string_view current = lines_[*line];
    // Everything after "=" is replaced by the new value, quotes included.
    lines_[*line] = keyLine(trimmed(current.substr(0, current.find('='))), stored);
    return;
  }
  // After the section's last line that is not blank, so that a blank line
  // before the next section stays where it is.
  std::size_t insertAt = range->end;
  while (insertAt > range->header + 1 && trimmed(lines_[insertAt - 1]).empty()) --insertAt;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine(trimmed(key), stored));
}

void IniDocument::removeKey(std::string_view section, std::string_view key) {
  const auto range = findSection(section);
  if (!range) return;
  // Only the first matching key line is erased.
  if (const auto line = findKey(*range, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
}

void IniDocument::removeSection(std::string_view section) {
  const auto range = findSection(section);
  if (!range) return;
  // Erases the header and every line up to the next header, comments and blank lines included.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

void IniDocument::renameKey(std::string_view section, std::string_view currentKey, std::string_view newKey) {
  const auto range = findSection(section);
  const auto line = range ? findKey(*range, currentKey) : std::nullopt;
  const std::string stored = line ? storedValue(*line) : std::string();
  // For a missing key this branch is skipped: set adds the new key with an empty value, and
  // removeKey finds nothing to remove.
  if (line && equalsIgnoringCase(trimmed(currentKey), trimmed(newKey))) {
    lines_[*line] = keyLine(trimmed(newKey), stored);
    return;
  }
  set(section, newKey, stored);
  removeKey(section, currentKey);
}

void IniDocument::renameSection(std::string_view currentSection, std::string_view newSection) {
  const auto range = findSection(currentSection);
  if (!range) return;
  // A change of letter case only rewrites the header in place, so the section keeps its position
  // and its lines.
  if (equalsIgnoringCase(trimmed(currentSection), trimmed(newSection))) {
    lines_[range->header] = "[" + std::string(trimmed(newSection)) + "]";
    return;
  }
  std::vector<std::pair<std::string, std::string>> moved;
  const auto names = keys(currentSection);
  for (const auto& name : *names) {
    // The range and the names come from the same first matching section, so each findKey succeeds.
    // Values are taken as stored, with quotes kept.
    moved.emplace_back(name, storedValue(*findKey(*range, name)));
  }
  // The old section is removed before the keys are set. set then finds an existing section of the
  // new name and merges the keys into it, or appends the section at the end.
  removeSection(currentSection);
  for (const auto& [name, stored] : moved) set(newSection, name, stored);
}

}  // namespace qm::services
