#include "platform/held_files/record_lines.h"

#include <limits.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "platform/held_files/descriptor_path.h"
#include "platform/text/percent_escapes.h"

namespace qm::platform {
namespace {

using Kind = RecordedEntry::Kind;

// What a sweep takes of one record at most: a line longer than any the
// program writes is damage, and a record never lists this many entries.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kMostEntries = 10000;

char letterOf(Kind kind) {
  switch (kind) {
    case Kind::File: return 'F';
    case Kind::Returning: return 'R';
    case Kind::OwnFolder: return 'O';
    case Kind::Folder: return 'D';
    case Kind::SourceStep: return 'S';
    case Kind::GivenBack: return 'G';
    case Kind::Unmade: return 'U';
    case Kind::UnmadeFile: return 'N';
    case Kind::Written: return 'W';
  }
  return '?';
}

std::optional<Kind> kindOf(std::string_view letter) {
  if (letter == "F") return Kind::File;
  if (letter == "R") return Kind::Returning;
  if (letter == "O") return Kind::OwnFolder;
  if (letter == "D") return Kind::Folder;
  if (letter == "S") return Kind::SourceStep;
  if (letter == "G") return Kind::GivenBack;
  if (letter == "U") return Kind::Unmade;
  if (letter == "N") return Kind::UnmadeFile;
  if (letter == "W") return Kind::Written;
  return std::nullopt;
}

// Names and paths may hold any byte but NUL: blanks, line ends and the
// escape itself are written as %XX, so that a line splits at its blanks.
std::string encoded(std::string_view text) {
  return percentEscaped(text, [](unsigned char c) { return c <= ' ' || c == '%' || c == 0x7f; });
}

std::string identityText(const EntryIdentity& identity) {
  return std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " + identity.lasting;
}

std::string placeText(const RecordedEntry::Place& place) {
  return identityText(place.identity) + " " + encoded(place.path.string());
}

template <typename Number>
bool readNumber(std::string_view text, Number& number) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<Number>::max()) {
    return false;
  }
  number = static_cast<Number>(value);
  return true;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    fields.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return fields;
}

bool readIdentity(const std::vector<std::string_view>& fields, std::size_t at, EntryIdentity& identity) {
  if (fields[at + 2].empty()) return false;
  identity.lasting = fields[at + 2];
  return readNumber(fields[at], identity.device) && readNumber(fields[at + 1], identity.inode);
}

bool readPlace(const std::vector<std::string_view>& fields, std::size_t at, RecordedEntry::Place& place) {
  const auto path = percentUnescaped(fields[at + 3]);
  if (!path || !readIdentity(fields, at, place.identity)) return false;
  place.path = *path;
  return true;
}

// The entry of a made line; nothing for a damaged one.
std::optional<RecordedEntry> readMade(const std::vector<std::string_view>& fields) {
  if (fields.size() < 10) return std::nullopt;
  const auto kind = kindOf(fields[1]);
  const auto name = percentUnescaped(fields[6]);
  RecordedEntry entry;
  if (!kind || !name || name->empty() || !readPlace(fields, 2, entry.folder) || !readIdentity(fields, 7, entry.identity)) {
    return std::nullopt;
  }
  entry.kind = *kind;
  entry.name = *name;
  const bool told = entry.kind == Kind::SourceStep || entry.kind == Kind::GivenBack;
  const std::size_t expected = entry.kind == Kind::Returning ? 15 : told ? 11 : 10;
  if (fields.size() != expected) return std::nullopt;
  if (entry.kind == Kind::Returning && !readPlace(fields, 10, entry.toFolder)) return std::nullopt;
  if (entry.kind == Kind::Returning || told) {
    const auto to = percentUnescaped(fields.back());
    if (!to) return std::nullopt;
    entry.to = *to;
  }
  return entry;
}

}  // namespace

bool isUnmade(Kind kind) { return kind == Kind::Unmade || kind == Kind::UnmadeFile; }

std::optional<RecordedEntry::Place> placeOf(int folder) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink(ownDescriptorPath(folder).c_str(), path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path || path[0] != '/') return std::nullopt;
  return RecordedEntry::Place{std::string(path, static_cast<std::size_t>(length)), identityOf(folder)};
}

std::string folderKey(const EntryIdentity& folder) { return identityText(folder) + " "; }

std::string keyOf(const EntryIdentity& folder, std::string_view name, const EntryIdentity& identity) {
  return folderKey(folder) + encoded(name) + " " + identityText(identity);
}

std::string keyOf(const RecordedEntry& entry) { return keyOf(entry.folder.identity, entry.name, entry.identity); }

// A made line: "M", kind, folder, name, identity, and what the kind adds (a
// returning file's way back, a source's step, a give-back's times).
std::string madeLine(const RecordedEntry& entry) {
  std::string line = std::string("M ") + letterOf(entry.kind) + " " + placeText(entry.folder) + " " +
                     encoded(entry.name) + " " + identityText(entry.identity);
  if (entry.kind == Kind::Returning) line += " " + placeText(entry.toFolder) + " " + encoded(entry.to);
  if (entry.kind == Kind::SourceStep || entry.kind == Kind::GivenBack) line += " " + encoded(entry.to);
  return line + "\n";
}

std::string struckLine(const std::string& key) { return "X " + key + "\n"; }

std::vector<RecordedEntry> readRecord(int record, bool& complete) {
  std::unordered_map<std::string, RecordedEntry> standing;
  complete = true;
  const auto take = [&](std::string_view line) {
    const auto fields = fieldsOf(line);
    if (fields.size() == 8 && fields[0] == "X") {
      standing.erase(std::string(line.substr(2)));
      return;
    }
    if (fields.empty() || fields[0] != "M") {
      complete = false;
      return;
    }
    if (standing.size() >= kMostEntries) {
      complete = false;
      return;
    }
    auto entry = readMade(fields);
    // A line this version cannot read (an earlier version's) may list what
    // is still to go: the record is kept.
    if (!entry) {
      complete = false;
      return;
    }
    const std::string key = keyOf(*entry);
    standing.insert_or_assign(key, std::move(*entry));
  };
  std::string pending;
  bool skipping = false;  // in a line too long to be one of the program's
  char buffer[65536];
  off_t at = 0;
  for (ssize_t got = 0; (got = ::pread(record, buffer, sizeof buffer, at)) > 0; at += got) {
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      if (!skipping && pending.size() + end <= kLongestLine) {
        pending.append(chunk.substr(0, end));
        take(pending);
      } else {
        complete = false;
      }
      pending.clear();
      skipping = false;
    }
    // A line the run was writing when it was killed has no end: it is left
    // out, as a cut number could name another file.
    skipping = skipping || pending.size() + chunk.size() > kLongestLine;
    if (skipping) pending.clear();
    if (!skipping) pending.append(chunk);
  }
  std::vector<RecordedEntry> entries;
  entries.reserve(standing.size());
  for (auto& [key, entry] : standing) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace qm::platform
