/*
 * Checks that the pages' version text carries the report's three numbers: "Version: a.b.c" becomes
 * "Version a.b  Build: c".
 */
#include "app/services/program/program_version.h"

#include <gtest/gtest.h>

#include <regex>

namespace qm::services {
namespace {

TEST(ProgramVersion, PagesShowTheNumbersOfTheReportsVersion) {
  std::smatch numbers;
  const std::string report = versionText();
  ASSERT_TRUE(std::regex_match(report, numbers, std::regex(R"(Version: (\d+)\.(\d+)\.(\d+))")));
  EXPECT_EQ("Version " + numbers.str(1) + "." + numbers.str(2) + "  Build: " + numbers.str(3), pageVersionText());
}

}  // namespace
}  // namespace qm::services
