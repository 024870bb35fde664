// Built Sorrel files on disk for the export tests, and open readers over
// memory images for the tests of the core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "readers/sorrel/sorrel_fixed_file_access.h"
#include "testsupport/damage.h"
#include "testsupport/sorrel_file_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::sorrel::test {

// A file written into a fresh folder and opened through the exports;
// closed when it goes.
class OpenedFile {
 public:
  explicit OpenedFile(const testsupport::Image& image, const std::string& name = "rec.vad");
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  std::int32_t status() const { return status_; }
  std::uint32_t handle() const { return handle_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  testsupport::TempDir dir_;
  std::filesystem::path path_;
  std::int32_t status_;
  std::uint32_t handle_ = 0;
};

// The status of opening an image under a file name.
std::int32_t openStatus(const testsupport::Image& image, const std::string& name = "rec.vad");

// A fixed-layout reader over a memory image.
std::int32_t openCore(CSorrelFixedFileAccess& reader, const testsupport::Image& image);

inline testsupport::Image imageOf(const testsupport::SorrelFileDescription& d) {
  return testsupport::buildSorrelFixedFile(d).bytes;
}

}  // namespace qm::readers::sorrel::test
