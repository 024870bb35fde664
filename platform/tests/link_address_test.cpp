// Links and mail addresses told from paths.
#include "platform/desktop/link_address.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

TEST(LinkAddress, TellsSchemesFromPaths) {
  const struct {
    const char* target;
    bool expected;
  } cases[] = {
      {"https://example.invalid/support", true},
      {"mailto:support@example.invalid", true},
      {"x-scheme+1.a:rest", true},
      {"HTTP:", true},
      {"C:\\missing.pdf", false},  // a drive letter
      {"c:", false},
      {"1http://x", false},       // no letter first
      {"-x://y", false},
      {"my file:name", false},    // a blank in the scheme
      {"./a:b", false},
      {"/srv/data/a:b", false},
      {"report.pdf", false},
      {"", false},
      {":x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(c.expected, isLink(c.target));
  }
}

}  // namespace
}  // namespace qm::platform
