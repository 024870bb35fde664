// The program's own name.
#include "app/services/program/program_name.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

TEST(ProgramName, ExtensionIsDroppedOnlyWhenPresent) {
  struct Case {
    const char* fileName;
    const char* without;
  } cases[] = {
      {"Quillmark", "Quillmark"}, {"Quillmark.exe", "Quillmark"}, {"QUILLMARK.EXE", "QUILLMARK"},
      {"My.Quillmark", "My.Quillmark"}, {".exe", ".exe"}, {"", ""},
  };
  // Only a trailing ".exe" is dropped, in any letter case, and not when it is the whole name. With
  // true, the file name comes back unchanged.
  for (const auto& c : cases) {
    const platform::ProgramLocation program{"/opt/qm", c.fileName};
    EXPECT_EQ(c.without, fkt_exename(program, false)) << c.fileName;
    EXPECT_EQ(c.fileName, fkt_exename(program, true));
  }
}

}  // namespace
}  // namespace qm::services
