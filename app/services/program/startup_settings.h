// The values the program's start sets once and every part of it reads.
#pragma once

#include <string>

namespace qm::services {

struct StartupSettings {
  // Switches of the command line.
  bool STARTSFROMSERVICE = false;
  bool DEBUG = false;
  bool FDA = false;

  std::string optionfilepath;

  // Regional texts, read at start; the defaults of the option file's separators.
  std::string ListSeparator;
  std::string DecimalSymbol;
  std::string ThousandSeparator;
  std::string DateSeparator;
  std::string TimeSeparator;
};

}  // namespace qm::services
