// The autostart key kept as XDG autostart entries.
#include "platform/settings/autostart_registry_store.h"

#include <gtest/gtest.h>

#include "platform/settings/file_registry_store.h"
#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// Writes under this key become .desktop files in the autostart folder, not values of the wrapped
// file store.
constexpr char kRun[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class AutostartRegistryStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  FileRegistryStore file{dir / "registry"};
  AutostartRegistryStore store{file, dir / "autostart"};
};

TEST_F(AutostartRegistryStoreTest, RunValueIsADesktopEntry) {
  EXPECT_TRUE(store.createKey(kRun));
  // The Exec line escapes the dollar sign with a backslash, yet reading back returns the value as
  // written. The key is matched regardless of case, and the registry file is never created.
  ASSERT_TRUE(store.writeValue(kRun, "Quillmark", std::string("\"/opt/my apps/Quill$mark\"")));
  EXPECT_EQ(
      "[Desktop Entry]\nType=Application\nName=Quillmark\nExec=\"/opt/my apps/Quill\\$mark\"\n",
      readWholeFile(dir / "autostart" / "Quillmark.desktop"));
  const auto lookup = store.readValue("hkey_local_machine\\software\\microsoft\\windows\\currentversion\\run", "Quillmark");
  EXPECT_EQ(RegistryRead::Found, lookup.status);
  EXPECT_EQ(RegistryValue(std::string("\"/opt/my apps/Quill$mark\"")), lookup.value);
  EXPECT_FALSE(std::filesystem::exists(dir / "registry"));

  EXPECT_TRUE(store.deleteValue(kRun, "Quillmark"));
  EXPECT_FALSE(std::filesystem::exists(dir / "autostart" / "Quillmark.desktop"));
  EXPECT_EQ(RegistryRead::NoValue, store.readValue(kRun, "Quillmark").status);
}

TEST_F(AutostartRegistryStoreTest, ValuesThatWouldForgeAnEntryAreRefused) {
  // Each of these is refused: a value with a line feed that would add a second Exec line, value
  // names that climb out of the autostart folder, and a number instead of text. None of them
  // creates the folder.
  EXPECT_FALSE(store.writeValue(kRun, "Quillmark", std::string("\"/a\"\nExec=/bin/evil")));
  EXPECT_FALSE(store.writeValue(kRun, "../Quillmark", std::string("/a")));
  EXPECT_FALSE(store.writeValue(kRun, "..", std::string("/a")));
  EXPECT_FALSE(store.writeValue(kRun, "Quillmark", std::uint32_t{1}));
  EXPECT_FALSE(std::filesystem::exists(dir / "autostart"));
}

TEST_F(AutostartRegistryStoreTest, OtherKeysGoToTheWrappedStore) {
  // A key other than the Run key passes through, so the wrapped FileRegistryStore reads what this
  // store wrote.
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark";
  ASSERT_TRUE(store.createKey(key));
  ASSERT_TRUE(store.writeValue(key, "protection", std::string("0")));
  EXPECT_EQ(RegistryValue(std::string("0")), file.readValue(key, "protection").value);
  EXPECT_TRUE(store.deleteValue(key, "protection"));
  EXPECT_EQ(RegistryRead::NoValue, file.readValue(key, "protection").status);
}

}  // namespace
}  // namespace qm::platform
