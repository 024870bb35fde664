// The few option values the service reads from the main program's option
// file, with the paths it keeps beside them.
#pragma once

#include <cstdint>
#include <string>

namespace qm::service {

struct ServiceOptions {
  std::string optionfilepath;  // <program folder>/Quillmark.ini
  std::string donelistpath;    // <program folder>/sourcefiledb.dat
  double sheduler = 0;
  double day = 0;
  std::string hour = "1";
  std::string minute = "0";
  double filetyp = 0;
  std::string filetypuserdef = "*.qnd";
  std::string sourcepath;
  double binfilemodus = 0;
  std::int32_t TimeOutCountSec = 120;
};

}  // namespace qm::service
