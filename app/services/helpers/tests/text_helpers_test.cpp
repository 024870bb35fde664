// Text replacement and file-name cleaning.
#include "app/services/helpers/text_helpers.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

TEST(TextHelpers, CleanText) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"1.234,5", ".", "", "1234,5"},
      {"aXbxc", "x", "-", "a-b-c"},
      {"aaa", "aa", "b", "ba"},  // continues after each replaced occurrence
      {"abc", "", "-", "abc"},
      {"abab", "ab", "abab", "abababab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, fkt_cleantext(c.text, c.search, c.replacement)) << c.text << " / " << c.search;
  }
}

TEST(TextHelpers, ValidFileName) {
  EXPECT_EQ("C:\\Data_1_", fkt_validfilename("C:\\Data:1?", true));
  EXPECT_EQ("C__Data_1_", fkt_validfilename("C:\\Data:1?", false));
  EXPECT_EQ("_a_b_c_d_e_f_g", fkt_validfilename("/a*b?c\"d>e<f|g", true));
  EXPECT_EQ("a_b", fkt_validfilename(":a:b", true).substr(1));
  // Control characters would split a done-list line or a log line.
  for (const bool isPath : {false, true}) {
    EXPECT_EQ("c_x_y_z_\xC3\xA4_", fkt_validfilename(std::string("c\x01x\ny\rz\x7F\xC3\xA4\0", 11), isPath));
  }
}

}  // namespace
}  // namespace qm::services
