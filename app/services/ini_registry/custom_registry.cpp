/*
 * Turns a key path text into a root and a sub-key and passes them to the platform registry store.
 * Every public call except sub_regdeletevalue runs the text through storePath. storePath uses
 * sub_regsplitkey and then rebuilds the path from the root's name in kRoots. When the root is not
 * in the table, storePath yields nothing, so writes do nothing and reads give an empty result.
 * fkt_reggetvalue turns text and number values into one string, while fkt_reggetdword accepts only
 * a number value.
 */
#include "app/services/ini_registry/custom_registry.h"

#include <array>
#include <string_view>

namespace qm::services {
namespace {

// One entry of the table that maps root names to predefined keys and back; rootName and
// fkt_reghkey both scan it from the start.
struct Root {
  std::string_view name;
  std::uint32_t key;
};

constexpr std::array<Root, 7> kRoots = {{
    {"HKEY_CLASSES_ROOT", 0x80000000},
    {"HKEY_CURRENT_USER", 0x80000001},
    {"HKEY_LOCAL_MACHINE", 0x80000002},
    {"HKEY_USERS", 0x80000003},
    {"HKEY_PERFORMANCE_DATA", 0x80000004},
    {"HKEY_CURRENT_CONFIG", 0x80000005},
    {"HKEY_DYN_DATA", 0x80000006},
}};

constexpr std::string_view kRootPrefix = "HKEY_";
constexpr char kSeparator = '\\';
// fkt_reggetvalue returns this in band, so a stored value whose text is exactly "Error" cannot be
// told apart from a failure.
constexpr char kReadError[] = "Error";
// The value read's buffer holds 255 characters with the terminator.
constexpr std::size_t kLongestValue = 254;

// The reverse of fkt_reghkey; it gives an empty view for a key not in the table, and
// sub_regdeletevalue takes that as no root.
std::string_view rootName(std::uint32_t key) {
  for (const auto& root : kRoots) {
    if (root.key == key) return root.name;
  }
  return {};
}

// Trims only spaces, not tabs; an empty or all-space text becomes empty.
std::string withoutOuterBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::uint32_t CustomRegistry::fkt_reghkey(const std::string& rootName) {
  for (const auto& root : kRoots) {
    if (root.name == rootName) return root.key;
  }
  return 0;
}

void CustomRegistry::sub_regsplitkey(std::string& path, std::uint32_t& root) const {
  // A path with an unknown root such as "HKEY_OTHER\x" passes this test and is not reported; it
  // only gets root 0 from fkt_reghkey.
  if (!path.starts_with(kRootPrefix) || path.ends_with(kSeparator)) {
    if (notifier_) notifier_("Incorrect Format:\n\n" + path);
    root = 0;
    return;
  }
  const auto separator = path.find(kSeparator);
  // A bare root such as "HKEY_USERS" leaves an empty sub-key, and storePath then returns just the
  // root name.
  if (separator == std::string::npos) {
    root = fkt_reghkey(path);
    path.clear();
    return;
  }
  root = fkt_reghkey(path.substr(0, separator));
  // Only the first separator splits, so "HKEY_USERS\a\b" gives the sub-key "a\b".
  path = path.substr(separator + 1);
}

std::optional<std::string> CustomRegistry::storePath(const std::string& keyPath) const {
  std::string subKey = keyPath;
  std::uint32_t root = 0;
  sub_regsplitkey(subKey, root);
  if (root == 0) return std::nullopt;
  std::string path(rootName(root));
  if (!subKey.empty()) path.append(1, kSeparator).append(subKey);
  return path;
}

void CustomRegistry::fkt_regcreatekey(const std::string& keyPath) {
  if (const auto path = storePath(keyPath)) store_.createKey(*path);
}

void CustomRegistry::fkt_regsetstring(const std::string& keyPath, const std::string& valueName,
                                      const std::string& text) {
  if (const auto path = storePath(keyPath)) store_.writeValue(*path, valueName, text);
}

void CustomRegistry::fkt_regsetdword(const std::string& keyPath, const std::string& valueName,
                                     std::uint32_t number) {
  if (const auto path = storePath(keyPath)) store_.writeValue(*path, valueName, number);
}

std::string CustomRegistry::fkt_reggetvalue(const std::string& keyPath, const std::string& valueName) const {
  const auto path = storePath(keyPath);
  if (!path) return {};
  const auto lookup = store_.readValue(*path, valueName);
  switch (lookup.status) {
    case platform::RegistryRead::NoKey:
      return {};
    case platform::RegistryRead::NoValue:
      return kReadError;
    case platform::RegistryRead::Found:
      break;
  }
  const auto* text = std::get_if<std::string>(&lookup.value);
  // A number value reads as its decimal text, so 460 becomes "460".
  const std::string value = text ? *text : std::to_string(std::get<std::uint32_t>(lookup.value));
  // The length is checked before trimming, so blanks count: a 255-character value gives "Error",
  // not a shortened text.
  if (value.size() > kLongestValue) return kReadError;
  return withoutOuterBlanks(value);
}

std::string CustomRegistry::fkt_reggetstring(const std::string& keyPath, const std::string& valueName) const {
  const std::string value = fkt_reggetvalue(keyPath, valueName);
  // With no NUL, find gives npos and substr keeps the whole text.
  return value.substr(0, value.find('\0'));
}

std::optional<std::uint32_t> CustomRegistry::fkt_reggetdword(const std::string& keyPath,
                                                            const std::string& valueName) const {
  const auto path = storePath(keyPath);
  if (!path) return std::nullopt;
  const auto lookup = store_.readValue(*path, valueName);
  if (lookup.status != platform::RegistryRead::Found) return std::nullopt;
  // A text value gives nothing, even when it reads "460".
  if (const auto* number = std::get_if<std::uint32_t>(&lookup.value)) return *number;
  return std::nullopt;
}

void CustomRegistry::sub_regdeletevalue(std::uint32_t root, const std::string& subKey, const std::string& valueName) {
  const auto name = rootName(root);
  // Unlike sub_regsplitkey, this reports nothing: an unknown root simply does nothing.
  if (name.empty()) return;
  std::string path(name);
  if (!subKey.empty()) path.append(1, kSeparator).append(subKey);
  store_.deleteValue(path, valueName);
}

}  // namespace qm::services
