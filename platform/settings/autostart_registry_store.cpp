/*
 * Maps the autostart Run key of either root onto one desktop entry file per value name in the
 * autostart folder, and passes every other call to the wrapped store. A write turns the command
 * into an entry whose Exec line holds the program path as one quoted argument. A read scans that
 * file for the first Exec line that parses as one quoted argument and returns the path wrapped in
 * double quotes again.
 */
#include "platform/settings/autostart_registry_store.h"

#include <array>
#include <string_view>

#include "platform/text/ascii_case.h"
#include "platform/files/file_replace.h"

namespace qm::platform {
namespace {

constexpr std::string_view kRunKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::array<std::string_view, 2> kRunRoots = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};
constexpr std::string_view kExecKey = "Exec=";
// Characters that the desktop-entry format escapes with a backslash inside a quoted argument.
constexpr std::string_view kQuotedEscapes = "\"`$\\";

// Checks the total length first, then compares root and rest separately, ignoring case; a subkey
// below Run, or a path without one of the two roots, does not match.
bool isRunKey(std::string_view keyPath) {
  for (const auto root : kRunRoots) {
    if (keyPath.size() == root.size() + kRunKey.size() && equalsIgnoringCase(keyPath.substr(0, root.size()), root) &&
        equalsIgnoringCase(keyPath.substr(root.size()), kRunKey)) {
      return true;
    }
  }
  return false;
}

// The program path of a command text: the text inside one pair of double
// quotes, or the whole text.
std::string programPath(const std::string& command) {
  // Both the first and the last character must be quotes, so "\"/opt/q\"" gives "/opt/q", while a
  // lone quote character or text quoted on one side only comes back unchanged.
  if (command.size() >= 2 && command.front() == '"' && command.back() == '"') {
    return command.substr(1, command.size() - 2);
  }
  return command;
}

// One quoted argument of an Exec line; "%" is the field-code escape there.
std::string quotedArgument(const std::string& path) {
  std::string out = "\"";
  // Quote, backquote, dollar and backslash each get a backslash before them, and "%" is doubled,
  // so the path a%b becomes "\"a%%b\"", which unquotedArgument turns back into a%b.
  for (const char c : path) {
    if (kQuotedEscapes.find(c) != std::string_view::npos) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// Reverses quotedArgument by taking the character after a backslash or "%" as it is, while a lone
// backslash or "%" at the end stays. Gives nothing when the Exec text is not wrapped in quotes,
// for example a program followed by arguments.
std::optional<std::string> unquotedArgument(std::string_view exec) {
  if (exec.size() < 2 || exec.front() != '"' || exec.back() != '"') return std::nullopt;
  exec = exec.substr(1, exec.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if ((exec[i] == '\\' || exec[i] == '%') && i + 1 < exec.size()) ++i;
    out += exec[i];
  }
  return out;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Refuses names that would leave the folder (".", "..", "/") or break the Name= line written into
// the entry.
std::optional<std::filesystem::path> AutostartRegistryStore::entryFile(const std::string& name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || hasLineBreak(name)) {
    return std::nullopt;
  }
  return *folder_ / (name + ".desktop");
}

// Without a folder, every key goes to the wrapped store, the Run key too.
bool AutostartRegistryStore::isEntryKey(const std::string& keyPath) const { return folder_ && isRunKey(keyPath); }

bool AutostartRegistryStore::createKey(const std::string& keyPath) {
  // The Run key needs no creating, since its values are files in the folder.
  return isEntryKey(keyPath) || other_.createKey(keyPath);
}

RegistryLookup AutostartRegistryStore::readValue(const std::string& keyPath, const std::string& name) const {
  if (!isEntryKey(keyPath)) return other_.readValue(keyPath, name);
  // A bad name, or a missing or unreadable file, reads as a missing value and not as a missing
  // key.
  const auto file = entryFile(name);
  const auto entry = file ? readWholeFile(*file) : std::nullopt;
  if (!entry) return {RegistryRead::NoValue, {}};
  std::string_view rest = *entry;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const auto line = rest.substr(0, end);
    // Moves past the line and its newline; a last line without a newline takes the rest.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.starts_with(kExecKey)) continue;
    if (const auto path = unquotedArgument(line.substr(kExecKey.size()))) {
      return {RegistryRead::Found, "\"" + *path + "\""};
    }
  }
  return {RegistryRead::NoValue, {}};
}

bool AutostartRegistryStore::writeValue(const std::string& keyPath, const std::string& name,
                                        const RegistryValue& value) {
  if (!isEntryKey(keyPath)) return other_.writeValue(keyPath, name, value);
  // Only string values can become entries, so a number fails the write.
  const auto* command = std::get_if<std::string>(&value);
  const auto file = entryFile(name);
  // A line break would let the value add lines of its own to the entry.
  if (!command || !file || hasLineBreak(*command) || command->find('\0') != std::string::npos) return false;
  std::error_code ignored;  // a folder that cannot be made fails the write below
  std::filesystem::create_directories(*folder_, ignored);
  // programPath strips outer quotes before quotedArgument quotes again, so "/opt/q" with or
  // without quotes gives the same Exec line.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + name + "\n" + std::string(kExecKey) +
                            quotedArgument(programPath(*command)) + "\n";
  return writeFileAtomically(*file, entry);
}

bool AutostartRegistryStore::deleteValue(const std::string& keyPath, const std::string& name) {
  if (!isEntryKey(keyPath)) return other_.deleteValue(keyPath, name);
  const auto file = entryFile(name);
  if (!file) return false;
  std::error_code error;
  // Removing a file that does not exist sets no error, so deleting an absent entry reports true.
  std::filesystem::remove(*file, error);
  return !error;
}

}  // namespace qm::platform
