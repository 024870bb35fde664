/*
 * Writes an image into a fresh temporary folder and opens it through the exports, closing the
 * handle on destruction. openCore instead passes the image to a fixed-layout reader as a memory
 * source.
 */
#include "readers/sorrel/tests/sorrel_test_files.h"

#include "readers/sorrel/include/DllSorrelFileAccess.h"

namespace qm::readers::sorrel::test {

// path_ may use dir_ here because dir_ is declared first.
OpenedFile::OpenedFile(const testsupport::Image& image, const std::string& name) : path_(dir_ / name) {
  testsupport::writeImage(path_, image);
  status_ = DllSorrelOpenReadFile(path_.c_str(), &handle_);
}

OpenedFile::~OpenedFile() { DllSorrelCloseFile(&handle_); }

std::int32_t openStatus(const testsupport::Image& image, const std::string& name) {
  OpenedFile file(image, name);
  return file.status();
}

std::int32_t openCore(CSorrelFixedFileAccess& reader, const testsupport::Image& image) {
  return reader.openSource(std::make_unique<MemorySource>(image));
}

}  // namespace qm::readers::sorrel::test
