/*
 * Keeps the registry as lines of key and value records in one text file, or in a string for the
 * run. Every operation parses the whole text into a Tree and looks up keys and names ignoring
 * case. A change writes the tree back as text through update, which makes the file owner-only
 * first; a change that returns nothing leaves the text as it is. Roots are never stored: a path
 * without a separator always counts as existing, but it cannot hold values.
 */
#include "platform/settings/file_registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/text/control_characters.h"
#include "platform/files/file_replace.h"
#include "platform/text/percent_escapes.h"

namespace qm::platform {
namespace {

// File layout, one item a line:
//   key <path>
//   sz <name> <text>
//   dword <name> <decimal number>
// A value line belongs to the key line above it. Percent escapes (%XX) keep
// line ends, control characters and "%" out of every field, and blanks out
// of names. Lines of any other form are skipped.
constexpr std::string_view kKeyTag = "key ";
constexpr std::string_view kStringTag = "sz ";
constexpr std::string_view kNumberTag = "dword ";
constexpr char kKeySeparator = '\\';
// The store holds the settings password's hash: for its owner's eyes only.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// blanksToo also escapes spaces, for names, since the first blank of a value line ends the name.
std::string escaped(std::string_view text, bool blanksToo) {
  return percentEscaped(text, [&](unsigned char c) {
    return isControlCharacter(static_cast<char>(c)) || c == '%' || (blanksToo && c == ' ');
  });
}

struct NamedValue {
  std::string name;
  RegistryValue value;
};

struct Key {
  std::string path;
  std::vector<NamedValue> values;
};

// Needs non-empty components between backslashes: "A\B" passes, while "\A", "A\" and "A\\B" fail.
bool validKeyPath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const auto end = path.find(kKeySeparator, start);
    if (end == start) return false;  // empty component
    if (end == std::string_view::npos) return true;
    start = end + 1;
    if (start == path.size()) return false;
  }
}

// A name matching in another letter case overwrites that value and keeps its first spelling;
// otherwise the value is appended.
void setValue(Key& key, const std::string& name, const RegistryValue& value) {
  for (auto& entry : key.values) {
    if (equalsIgnoringCase(entry.name, name)) {
      entry.value = value;
      return;
    }
  }
  key.values.push_back(NamedValue{name, value});
}

class Tree {
 public:
  // Values before any key line, or after a key line whose path does not unescape or is invalid,
  // are dropped. A repeated key line, in any letter case, continues the same key, and a repeated
  // value name keeps its last value.
  static Tree parse(std::string_view text) {
    Tree tree;
    Key* current = nullptr;
    while (!text.empty()) {
      const auto end = text.find('\n');
      const auto line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (line.starts_with(kKeyTag)) {
        const auto path = percentUnescaped(line.substr(kKeyTag.size()));
        // The pointer into keys_ stays valid because only key lines add keys, and each key line
        // replaces the pointer.
        current = path && validKeyPath(*path) ? &tree.ensureKey(*path) : nullptr;
      } else if (current && (line.starts_with(kStringTag) || line.starts_with(kNumberTag))) {
        tree.parseValue(*current, line);
      }
    }
    return tree;
  }

  // Keys come out in the order they were first added, each followed by its values.
  std::string text() const {
    std::string out;
    for (const auto& key : keys_) {
      out.append(kKeyTag).append(escaped(key.path, false)).append("\n");
      for (const auto& [name, value] : key.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
          out.append(kStringTag).append(escaped(name, true)).append(" ").append(escaped(*text, false));
        } else {
          out.append(kNumberTag).append(escaped(name, true)).append(" ").append(
              std::to_string(std::get<std::uint32_t>(value)));
        }
        out.append("\n");
      }
    }
    return out;
  }

  Key* findKey(std::string_view path) {
    for (auto& key : keys_) {
      if (equalsIgnoringCase(key.path, path)) return &key;
    }
    return nullptr;
  }

  // The root alone (a path without separator) always exists.
  bool hasKey(std::string_view path) {
    // So a root counts as an existing key that holds no values: readValue gives NoValue and
    // createKey changes nothing.
    return path.find(kKeySeparator) == std::string_view::npos || findKey(path) != nullptr;
  }

  Key& ensureKey(std::string_view path) {
    if (auto* key = findKey(path)) return *key;
    keys_.push_back(Key{std::string(path), {}});
    return keys_.back();
  }

  // For "A\B\C" this ensures "A\B" and then "A\B\C"; the root "A" is skipped, and a bare root adds
  // nothing.
  void createWithParents(std::string_view path) {
    const auto rootEnd = path.find(kKeySeparator);
    if (rootEnd == std::string_view::npos) return;
    for (auto end = path.find(kKeySeparator, rootEnd + 1); end != std::string_view::npos;
         end = path.find(kKeySeparator, end + 1)) {
      ensureKey(path.substr(0, end));
    }
    ensureKey(path);
  }

 private:
  void parseValue(Key& key, std::string_view line) {
    const bool isText = line.starts_with(kStringTag);
    line.remove_prefix(isText ? kStringTag.size() : kNumberTag.size());
    // Only the first blank ends the name, so the text after it may hold blanks of its own.
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    const auto name = percentUnescaped(line.substr(0, blank));
    const auto data = line.substr(blank + 1);
    if (!name) return;
    if (isText) {
      if (const auto text = percentUnescaped(data)) setValue(key, *name, *text);
      return;
    }
    std::uint32_t number = 0;
    // The whole field must be a decimal number within uint32 range, so "12x", "-1" and
    // "4294967296" are skipped.
    const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), number);
    if (error == std::errc() && end == data.data() + data.size()) setValue(key, *name, number);
  }

  std::vector<Key> keys_;
};

// Creates the file when missing and takes every right from group and others.
bool makePrivate(const std::filesystem::path& file) {
  // The mode given with O_CREAT applies only to a new file and can be narrowed by the umask, so
  // fchmod also narrows a file that already has wider rights.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return false;
  const bool narrowed = ::fchmod(fd, kOwnerOnly) == 0;
  return ::close(fd) == 0 && narrowed;
}

}  // namespace

std::string FileRegistryStore::storedText() const {
  // A missing or unreadable file reads as an empty store.
  return file_ ? readWholeFile(*file_).value_or("") : runOnly_;
}

bool FileRegistryStore::update(const Change& change) {
  // Rights are narrowed before the locked update runs, and failing that, nothing is changed.
  if (file_) return makePrivate(*file_) && updateFileLocked(*file_, change);
  // In memory, a change that returns nothing keeps the text, and the update always reports
  // success.
  if (auto changed = change(runOnly_)) runOnly_ = std::move(*changed);
  return true;
}

bool FileRegistryStore::createKey(const std::string& keyPath) {
  if (!validKeyPath(keyPath)) return false;
  if (file_) {
    std::error_code ignored;  // a missing folder fails the update below
    // Creates the file's folder so that a store whose folder does not exist yet can still create
    // its file.
    std::filesystem::create_directories(file_->parent_path(), ignored);
  }
  return update([&](const std::string& current) -> std::optional<std::string> {
    auto tree = Tree::parse(current);
    // An existing key is left as it is, and nothing is written.
    if (tree.hasKey(keyPath)) return std::nullopt;
    tree.createWithParents(keyPath);
    return tree.text();
  });
}

RegistryLookup FileRegistryStore::readValue(const std::string& keyPath, const std::string& name) const {
  // An invalid path and an unknown key both give the default lookup, whose status is NoKey.
  if (!validKeyPath(keyPath)) return {};
  auto tree = Tree::parse(storedText());
  if (!tree.hasKey(keyPath)) return {};
  if (const auto* key = tree.findKey(keyPath)) {
    for (const auto& entry : key->values) {
      if (equalsIgnoringCase(entry.name, name)) return {RegistryRead::Found, entry.value};
    }
  }
  return {RegistryRead::NoValue, {}};
}

bool FileRegistryStore::writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) {
  // A root alone cannot hold values.
  if (!validKeyPath(keyPath) || keyPath.find(kKeySeparator) == std::string::npos) return false;
  bool keyFound = false;
  const bool stored = update([&](const std::string& current) -> std::optional<std::string> {
    auto tree = Tree::parse(current);
    auto* key = tree.findKey(keyPath);
    if (!key) return std::nullopt;
    keyFound = true;
    setValue(*key, name, value);
    return tree.text();
  });
  // keyFound tells a missing key, where the change writes nothing, apart from a successful write.
  return stored && keyFound;
}

bool FileRegistryStore::deleteValue(const std::string& keyPath, const std::string& name) {
  if (!validKeyPath(keyPath)) return false;
  return update([&](const std::string& current) -> std::optional<std::string> {
    auto tree = Tree::parse(current);
    auto* key = tree.findKey(keyPath);
    if (!key) return std::nullopt;
    // When no value is removed, the change returns nothing and the text is kept.
    const auto removed = std::erase_if(key->values, [&](const NamedValue& v) { return equalsIgnoringCase(v.name, name); });
    if (removed == 0) return std::nullopt;
    return tree.text();
  });
}

}  // namespace qm::platform
