/*
 * Returns the program file's name, dropping a trailing ".exe" in any letter case unless the
 * extension is asked for.
 */
#include "app/services/program/program_name.h"

#include "platform/text/ascii_case.h"

namespace qm::services {

std::string fkt_exename(const platform::ProgramLocation& program, bool withExtension) {
  constexpr std::string_view kExtension = ".exe";
  const std::string& name = program.fileName;
  // A name of four letters or fewer comes back whole: ".exe" stays ".exe", while "QM.EXE" gives
  // "QM".
  if (withExtension || name.size() <= kExtension.size() ||
      !platform::equalsIgnoringCase(std::string_view(name).substr(name.size() - kExtension.size()), kExtension)) {
    return name;
  }
  return name.substr(0, name.size() - kExtension.size());
}

}  // namespace qm::services
