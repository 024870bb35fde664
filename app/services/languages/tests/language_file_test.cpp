// Message texts from the current language file.
#include "app/services/languages/language_file.h"

#include <gtest/gtest.h>

#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

// Only a name with no "/" at all is joined to the program folder; absolute and relative paths that
// contain a slash come back unchanged.
TEST(LanguageFile, BareNameIsTakenFromTheProgramFolder) {
  const platform::ProgramLocation program{"/opt/qm", "Quillmark"};
  EXPECT_EQ("/opt/qm/english.lng", languageFilePath(program, "english.lng"));
  EXPECT_EQ("/home/u/english.lng", languageFilePath(program, "/home/u/english.lng"));
  EXPECT_EQ("lng/english.lng", languageFilePath(program, "lng/english.lng"));
}

// fkt_translatemsg reads section "MSG" only. An empty value gives "". An id that is present only
// in another section also gives "". A missing file gives "" and is not created by the lookup.
TEST(LanguageFile, MessageTextsComeFromSectionMsg) {
  TestContext context;
  context->options.language = context.folder() + "/english.lng";
  ASSERT_TRUE(platform::writeFileAtomically(context->options.language,
                                            "[MSG]\nStartConverting=Start converting\nfinished=\n"
                                            "[frm_mdic_run]\nPathnotexist=not a message\n"));
  EXPECT_EQ("Start converting", fkt_translatemsg(*context, "startconverting"));  // keys in any letter case
  EXPECT_EQ("", fkt_translatemsg(*context, "finished"));
  EXPECT_EQ("", fkt_translatemsg(*context, "Pathnotexist"));

  context->options.language = context.folder() + "/missing.lng";
  EXPECT_EQ("", fkt_translatemsg(*context, "startconverting"));
  EXPECT_FALSE(std::filesystem::exists(context->options.language));
}

// LanguageFile::text returns "" for a key that is present but empty. It returns the caller's
// current text when the key or the section is missing. Longer values are cut to 254 bytes.
TEST(LanguageFile, EmptyValueDiffersFromMissingKey) {
  TestContext context;
  const std::string path = context.folder() + "/deutsch.lng";
  ASSERT_TRUE(platform::writeFileAtomically(path, "[frm_x]\ncmd_a.Caption=\ncmd_b.Caption=" + std::string(300, 'b')));
  const LanguageFile file(path);
  EXPECT_EQ("", file.text("frm_x", "cmd_a.Caption", "Anzeigen"));
  EXPECT_EQ("Anzeigen", file.text("frm_x", "cmd_c.Caption", "Anzeigen"));
  EXPECT_EQ("Anzeigen", file.text("frm_y", "cmd_a.Caption", "Anzeigen"));
  EXPECT_EQ(254u, file.text("frm_x", "cmd_b.Caption", "").size());
}

}  // namespace
}  // namespace qm::services
