// What the conversion benchmarks set up alike: the folder of their
// recordings and outputs, and the options of a conversion to CSV.
#pragma once

#include "app/services/options/option_file_settings.h"
#include "testsupport/temp_dir.h"

namespace qm::bench {

// One folder per benchmark program, removed at its exit.
inline qm::testsupport::TempDir& benchFolder() {
  static qm::testsupport::TempDir dir;
  return dir;
}

// `targetformat` from cell A1, ';' between fields, a decimal comma, every
// channel.
inline void setConversionOptions(qm::services::OptionFileSettings& options, double targetformat) {
  options.targetformat = targetformat;
  options.row = "1";
  options.col = "1";
  options.listseparator = ";";
  options.decseparator = ",";
  options.channellist = {"ALL"};
}

}  // namespace qm::bench
