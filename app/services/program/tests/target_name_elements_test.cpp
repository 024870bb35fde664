// The target-name elements and their reset.
#include "app/services/program/target_name_elements.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::services {
namespace {

// Distinct tokens and distinct member pointers, together with a struct exactly 55 strings large,
// show that every member is in the table once.
TEST(TargetNameElements, EveryElementHasOneToken) {
  std::set<std::string_view> tokens;
  std::set<const std::string*> members;
  const TargetNameElements elements;
  for (const auto& element : kTargetNameElements) {
    tokens.insert(element.token);
    members.insert(&(elements.*element.text));
  }
  EXPECT_EQ(kTargetNameElementCount, tokens.size());
  EXPECT_EQ(kTargetNameElementCount, members.size());
  EXPECT_EQ(sizeof(TargetNameElements), kTargetNameElementCount * sizeof(std::string));
  // Tokens keep their case, so mm and MM count as two tokens.
  EXPECT_TRUE(tokens.count("YYYY") && tokens.count("mm") && tokens.count("MM") && tokens.count("36"));
}

TEST(TargetNameElements, ResetEmptiesEveryElement) {
  TargetNameElements elements;
  // Each element gets a value of its own before the reset, so any element the reset missed would
  // show.
  for (const auto& element : kTargetNameElements) elements.*element.text = "v" + std::string(element.token);
  EXPECT_EQ("vYYYY", elements.ti_YYYY);
  sub_resetfileelements(elements);
  for (const auto& element : kTargetNameElements) EXPECT_EQ("", elements.*element.text) << element.token;
}

}  // namespace
}  // namespace qm::services
