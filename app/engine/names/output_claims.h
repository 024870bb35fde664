// The output files of one conversion, held from before the converter runs
// until the entry has named them: created empty and exclusively under a
// target base that no file and no other run holds, so no output replaces a
// file and two runs never write into one. A temporary output that a run left
// behind when it was killed (no live run holds it) is removed on the way.
// A workbook's work folder is made for the claim and removed with the
// claims when nothing else is left in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/names/output_names.h"
#include "platform/claimed_file.h"

namespace qm::engine {

class OutputClaims {
 public:
  // Claims the first free target from `targetBase` on, numbered as a taken
  // file name is. Throws std::system_error naming the output when its file
  // cannot be made (a fault of the target folder), std::length_error when no
  // name fits, std::runtime_error when no free name is found.
  OutputClaims(const OutputNaming& naming, const std::string& targetBase);
  ~OutputClaims();
  OutputClaims(const OutputClaims&) = delete;
  OutputClaims& operator=(const OutputClaims&) = delete;

  const OutputTarget& target() const { return target_; }
  // Holds the files now under the written names, which a converter may have
  // stored anew (ClaimedFile::follow).
  void follow();
  // Removes the files still under the names the converter wrote them, and
  // lets them go.
  void discard();

 private:
  // True when every output of the target is held; false when a name is taken.
  bool claim(const OutputTarget& target);
  // The folders of the written names that are not their final folders.
  std::vector<std::filesystem::path> workFolders() const;

  OutputTarget target_;
  std::vector<platform::ClaimedFile> files_;
};

}  // namespace qm::engine
