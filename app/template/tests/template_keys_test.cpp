/*
 * Checks nameTakesKey against a table: a name takes a key it ends with, in any case and after any
 * prefix, unless a longer key claims it.
 */
#include "app/template/template_keys.h"

#include <gtest/gtest.h>

namespace qm::templates {
namespace {

TEST(TemplateKeys, NameTakesKeyItEndsWithUnlessALongerKeyClaimsIt) {
  struct Case {
    const char* name;
    const char* key;
    bool takes;
  };
  // qmk1alstarttime ends with both starttime and alstarttime, and only the longer alstarttime
  // takes it; time and starttime2 fail because the key must end the name.
  const Case cases[] = {
      {"starttime", "starttime", true},        {"qmk1starttime", "starttime", true},
      {"SERIALNO", "serialno", true},          {"Report_StartTime", "starttime", true},
      {"qmk1alstarttime", "starttime", false}, {"qmk1alstarttime", "alstarttime", true},
      {"ALENDTIME", "endtime", false},         {"ctrleventcount", "eventcount", false},
      {"pveventcount", "eventcount", false},   {"qmk2eventcount", "eventcount", true},
      {"time", "starttime", false},            {"starttime2", "starttime", false},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(nameTakesKey(item.name, item.key), item.takes) << item.name << " / " << item.key;
  }
}

}  // namespace
}  // namespace qm::templates
