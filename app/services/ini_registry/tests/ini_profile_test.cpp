// Single key reads and writes of the language files.
#include "app/services/ini_registry/ini_profile.h"

#include <gtest/gtest.h>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

// Section and key names match in any letter case. A key that is present with an empty value gives
// "" rather than the default. A missing key or section gives the default. A 300-byte value comes
// back cut to 254 bytes.
TEST(IniProfile, EmptyValueIsATextOfItsOwn) {
  testsupport::TempDir dir;
  const std::string file = (dir / "english.lng").string();
  ASSERT_TRUE(platform::writeFileAtomically(file, "[MSG]\nfinished=Done\nblank=\nlong=" + std::string(300, 'x') + "\n"));
  EXPECT_EQ("Done", fkt_readini(file, "msg", "FINISHED", "dflt"));
  EXPECT_EQ("", fkt_readini(file, "MSG", "blank", "dflt"));
  EXPECT_EQ("dflt", fkt_readini(file, "MSG", "missing", "dflt"));
  EXPECT_EQ("dflt", fkt_readini(file, "frm_mdi_main", "finished", "dflt"));
  EXPECT_EQ(std::string(254, 'x'), fkt_readini(file, "MSG", "long", ""));
}

// Reading falls back to the default without creating the file.
TEST(IniProfile, MissingFileGivesTheDefaultAndStaysMissing) {
  testsupport::TempDir dir;
  const std::string file = (dir / "missing.lng").string();
  EXPECT_EQ("dflt", fkt_readini(file, "MSG", "finished", "dflt"));
  EXPECT_FALSE(std::filesystem::exists(file));
}

// fkt_writeini creates the file when its folder exists. It returns false when the folder is
// missing or when the value holds a line break.
TEST(IniProfile, WriteTellsWhetherItWrote) {
  testsupport::TempDir dir;
  const std::string file = (dir / "Quillmark.ini").string();
  EXPECT_TRUE(fkt_writeini(file, "file", "language", "/opt/qm/english.lng"));
  EXPECT_EQ("/opt/qm/english.lng", fkt_readini(file, "file", "language", ""));
  EXPECT_FALSE(fkt_writeini((dir / "missing" / "a.ini").string(), "file", "language", "x"));
  EXPECT_FALSE(fkt_writeini(file, "file", "language", "x\ny"));
}

}  // namespace
}  // namespace qm::services
