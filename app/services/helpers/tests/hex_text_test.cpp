// Hexadecimal coding of texts.
#include "app/services/helpers/hex_text.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

TEST(HexText, ReadsBackWhatItWrites) {
  EXPECT_EQ("414243", fkt_strtohex("ABC"));
  EXPECT_EQ("ABC", fkt_hextostr("414243"));
  const std::string low("\x01\x0A\x7F\xC3\xA4", 5);  // codes below 16 keep two digits
  EXPECT_EQ("010A7FC3A4", fkt_strtohex(low));
  EXPECT_EQ(low, fkt_hextostr(fkt_strtohex(low)));
  EXPECT_EQ("", fkt_strtohex(""));
}

TEST(HexText, DecodingPairsFromTheLeft) {
  EXPECT_EQ("AB\x04", fkt_hextostr("41424"));  // a last single digit counts as a pair
  EXPECT_EQ("\xab", fkt_hextostr("aB"));
  EXPECT_EQ("", fkt_hextostr("41G2"));
  EXPECT_EQ("", fkt_hextostr("41 2"));
  EXPECT_EQ("", fkt_hextostr("+1"));
}

}  // namespace
}  // namespace qm::services
