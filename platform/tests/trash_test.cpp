// The desktop trash.
#include "platform/desktop/trash.h"

#include <gtest/gtest.h>

#include "platform/files/file_replace.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

TEST(Trash, FileAndItsRecordGoToTheTrash) {
  TempDir dir;
  const auto trash = dir / "Trash";
  std::filesystem::create_directory(dir / "my data");
  // Two files with the same name are trashed one after the other. moveToTrash gives false on
  // success, as the refusals below give true.
  for (const char* content : {"first", "second"}) {
    ASSERT_TRUE(writeFileAtomically(dir / "my data" / "a%b.csv", content));
    ASSERT_FALSE(moveToTrash(dir / "my data" / "a%b.csv", trash));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "my data" / "a%b.csv"));
  EXPECT_EQ("first", readWholeFile(trash / "files" / "a%b.csv").value_or(""));
  // The second file with that name gets ".2" before its extension instead of replacing the first.
  EXPECT_EQ("second", readWholeFile(trash / "files" / "a%b.2.csv").value_or(""));
  const std::string info = readWholeFile(trash / "info" / "a%b.csv.trashinfo").value_or("");
  // The record's Path is percent-encoded, so the space becomes %20 and "%" becomes %25, as the
  // freedesktop trash format asks.
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + dir.path().string() + "/my%20data/a%25b.csv\nDeletionDate="))
      << info;
  EXPECT_TRUE(std::filesystem::exists(trash / "info" / "a%b.2.csv.trashinfo"));
  // The trash folder is made with owner-only permissions.
  EXPECT_EQ(std::filesystem::perms::owner_all, std::filesystem::status(trash).permissions());
}

TEST(Trash, MissingFileOrFolderIsRefused) {
  TempDir dir;
  EXPECT_TRUE(moveToTrash(dir / "none", dir / "Trash"));
  // A missing file and a folder are both refused with true, and no info folder is made for either.
  EXPECT_TRUE(moveToTrash(dir.path(), dir / "Trash"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Trash" / "info"));
}

TEST(Trash, UserTrashFollowsTheDataHome) {
  testsupport::ScopedEnv data("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ("/srv/data/Trash", userTrashFolder());
  // A relative XDG_DATA_HOME is ignored and the trash falls back to HOME's .local/share.
  testsupport::ScopedEnv relative("XDG_DATA_HOME", "relative");
  testsupport::ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ("/home/u/.local/share/Trash", userTrashFolder());
}

}  // namespace
}  // namespace qm::platform
