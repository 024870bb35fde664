/*
 * Checks declaresSub against Basic sources. A Sub declaration of the name is found whatever its
 * case, leading blanks, public or private, CRLF endings or parameters. A longer name, a Function,
 * a commented line, a call or empty source is not found.
 */
#include "platform/spreadsheet/libreoffice/macro_search.h"

#include <gtest/gtest.h>

namespace qm::platform::libreoffice {
namespace {

TEST(MacroSearchTest, FindsTheSubAsACallByBareNameDoes) {
  const struct {
    const char* source;
    bool found;
  } cases[] = {
      {"Sub Quillmark\nEnd Sub", true},
      {"Option VBASupport 1\r\n  public  sub QUILLMARK()\r\nEnd Sub", true},
      {"Private Sub quillmark(a As Integer)\nEnd Sub", true},
      {"Sub QuillmarkOld()\nEnd Sub", false},
      {"Function Quillmark()\nEnd Function", false},
      {"' Sub Quillmark\nSub Other\nEnd Sub", false},
      {"Sub Other\n  Call Quillmark\nEnd Sub", false},
      {"", false},
  };
  for (const auto& item : cases) EXPECT_EQ(item.found, declaresSub(item.source, "Quillmark")) << item.source;
}

}  // namespace
}  // namespace qm::platform::libreoffice
