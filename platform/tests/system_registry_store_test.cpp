// The user's registry store and where it keeps its settings: in the
// configuration folder where one may be kept, else for the run only, with
// nothing made, read or written in a home or configuration folder that is
// missing or another user's. A home that is a link to the user's own
// folder is the user's home.
#include "platform/settings/system_registry_store.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "platform/files/file_replace.h"
#include "platform/settings/file_registry_store.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr uid_t kOther = 4242;  // a recorder account beside the running user
constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark";
constexpr char kRun[] = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kCommand = "\"/opt/quillmark/Quillmark\"";

// Every entry below a folder, a file with its bytes.
std::map<fs::path, std::string> entriesBelow(const fs::path& folder) {
  std::map<fs::path, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[entry.path()] = entry.is_regular_file() ? readWholeFile(entry.path()).value_or("?") : "";
  }
  return entries;
}

bool within(const fs::path& folder, const fs::path& path) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

enum class Home { Own, LinkToOwn, Another, Missing };
enum class Config { NotSet, Own, Another, Missing };  // XDG_CONFIG_HOME set to "config" unless NotSet

struct SettingsPlace {
  const char* label;
  Home home;      // "home" in the test folder (LinkToOwn: a link to "ownhome")
  Config config;
  const char* keptIn;  // where the settings are kept; nullptr: for the run only
};

void PrintTo(const SettingsPlace& place, std::ostream* out) { *out << place.label; }

const SettingsPlace kPlaces[] = {
    {"OwnHome", Home::Own, Config::NotSet, "home/.config"},
    {"LinkToOwnHome", Home::LinkToOwn, Config::NotSet, "ownhome/.config"},
    {"HomeOfAnotherUser", Home::Another, Config::NotSet, nullptr},
    {"MissingHome", Home::Missing, Config::NotSet, nullptr},
    {"ConfigFolderGiven", Home::Another, Config::Own, "config"},
    {"ConfigFolderOfAnotherUser", Home::Own, Config::Another, nullptr},
    {"ConfigFolderMissing", Home::Own, Config::Missing, nullptr},
};

class UsersRegistry : public ::testing::TestWithParam<SettingsPlace> {};

// Another user's home holds settings of theirs, which the store must not take.
TEST_P(UsersRegistry, KeepsItsSettingsOnlyWhereTheyMayBeKept) {
  const auto& place = GetParam();
  if ((place.home == Home::Another || place.config == Config::Another) && ::geteuid() != 0) {
    GTEST_SKIP() << "another user's folder needs root";
  }
  TempDir dir;
  const fs::path home = dir / "home";
  if (place.home == Home::LinkToOwn) {
    fs::create_directory(dir / "ownhome");
    fs::create_directory_symlink(dir / "ownhome", home);
  } else if (place.home != Home::Missing) {
    fs::create_directory(home);
  }
  if (place.home == Home::Another) {
    FileRegistryStore theirs(home / ".config" / "Quillmark" / "registry");
    ASSERT_TRUE(theirs.createKey(kKey));
    ASSERT_TRUE(theirs.writeValue(kKey, "x", std::string("theirs")));
    for (const auto& entry : entriesBelow(home)) ASSERT_EQ(0, ::lchown(entry.first.c_str(), kOther, kOther));
    ASSERT_EQ(0, ::chown(home.c_str(), kOther, kOther));
  }
  if (place.config == Config::Own || place.config == Config::Another) fs::create_directory(dir / "config");
  if (place.config == Config::Another) {
    ASSERT_EQ(0, ::chown((dir / "config").c_str(), kOther, kOther));
  }
  ScopedEnv homeVariable("HOME", home.string());
  ScopedEnv configHome("XDG_CONFIG_HOME", place.config != Config::NotSet ? std::optional((dir / "config").string())
                                                                          : std::nullopt);
  const auto before = entriesBelow(dir.path());

  SystemRegistryStore store;
  EXPECT_EQ(RegistryRead::NoKey, store.readValue(kKey, "x").status);
  ASSERT_TRUE(store.createKey(kKey));
  ASSERT_TRUE(store.writeValue(kKey, "x", std::string("ours")));
  ASSERT_TRUE(store.createKey(kRun));
  ASSERT_TRUE(store.writeValue(kRun, "Quillmark", kCommand));

  EXPECT_EQ(RegistryValue(std::string("ours")), store.readValue(kKey, "x").value);
  EXPECT_EQ(RegistryValue(kCommand), store.readValue(kRun, "Quillmark").value);
  if (place.keptIn) {
    EXPECT_TRUE(fs::is_regular_file(dir / place.keptIn / "Quillmark" / "registry"));
    EXPECT_TRUE(fs::is_regular_file(dir / place.keptIn / "autostart" / "Quillmark.desktop"));
  }
  const auto outsideTheKeptPlace = [&](std::map<fs::path, std::string> entries) {
    if (place.keptIn) std::erase_if(entries, [&](const auto& entry) { return within(dir / place.keptIn, entry.first); });
    return entries;
  };
  EXPECT_EQ(outsideTheKeptPlace(before), outsideTheKeptPlace(entriesBelow(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(Places, UsersRegistry, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<SettingsPlace>& info) { return info.param.label; });

}  // namespace
}  // namespace qm::platform
