/*
 * Takes a source path's extension and maps an extension to its recorder family by scanning
 * kFamilyExtensions in table order.
 */
#include "app/engine/frame/recorder_families.h"

#include <stdexcept>

#include "app/services/files/cls_apifile.h"
#include "platform/text/ascii_case.h"

namespace qm::engine {

std::string sourceExtension(const std::string& path) {
  using services::Cls_APIFile;
  // A name without an extension is one whose extensionless form equals the whole path; the error
  // names only the file.
  if (Cls_APIFile::GetFileNoExtension(path) == path) {
    throw std::invalid_argument("the file name has no extension: " + Cls_APIFile::GetFileName(path));
  }
  return Cls_APIFile::GetFileExtension(path, true);
}

std::optional<RecorderFamily> familyOfExtension(std::string_view extension) {
  for (const auto& entry : kFamilyExtensions) {
    // The first match wins, whatever the case; "vev" gives Vel.
    if (platform::equalsIgnoringCase(entry.extension, extension)) return entry.family;
  }
  return std::nullopt;
}

}  // namespace qm::engine
