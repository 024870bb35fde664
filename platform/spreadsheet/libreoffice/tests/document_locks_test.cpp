#include "platform/spreadsheet/libreoffice/document_locks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/temp_dir.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

constexpr char kProfile[] = "file:///tmp/quillmark-office-0/run-a1/profile";

TEST(DocumentLocksTest, ReadsTheProfileFieldOfALockRecord) {
  const struct {
    const char* text;
    const char* profile;
  } cases[] = {
      {",root,host,15.12.2026 11:42,file:///tmp/quillmark-office-0/run-a1/profile;", kProfile},
      {"Doe\\, Jon,jon,host\\;1,15.12.2026 11:42,file:///home/jon/a\\,b;", "file:///home/jon/a,b"},
      {",root,host,15.12.2026 11:42;", ""},
      {",root,host,15.12.2026 11:42,file:///x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.profile, lockOwnerProfile(c.text)) << c.text;
}

TEST(DocumentLocksTest, RemovesOnlyTheLocksThatNameTheProfile) {
  testsupport::TempDir dir;
  const auto lockOf = [&](const std::string& name) { return dir / (".~lock." + name + "#"); };
  std::ofstream(lockOf("ours.xlsx")) << ",root,host,15.12.2026 11:42," << kProfile << "/;\n";
  std::ofstream(lockOf("other.xlsx")) << ",root,host,15.12.2026 11:42,file:///root/.config/libreoffice/4;\n";
  std::ofstream(lockOf("unnoted.xlsx")) << ",root,host,15.12.2026 11:42," << kProfile << ";\n";

  DocumentLocks locks(kProfile);
  for (const char* name : {"ours.xlsx", "other.xlsx", "nolock.xlsx"}) locks.note(dir / name);
  locks.removeLeft();

  EXPECT_FALSE(fs::exists(lockOf("ours.xlsx")));
  EXPECT_TRUE(fs::exists(lockOf("other.xlsx"))) << "another office's lock";
  EXPECT_TRUE(fs::exists(lockOf("unnoted.xlsx"))) << "a document this office never had";
}

}  // namespace
}  // namespace qm::platform::libreoffice
