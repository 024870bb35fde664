// Fuzzes the QN reader: each input is a file, opened by path through the
// library's exports and read with every export, then opened from memory and
// read with the class-only members. No input may crash, hang, read outside
// the file or write outside an output.
#include <cstddef>
#include <cstdint>
#include <span>

#include "readers/qn/fuzz/qn_class_reads.h"
#include "readers/qn/fuzz/qn_export_reads.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::readers::qn::fuzz;
  static qm::testsupport::MemoryFile file;
  const std::span<const std::uint8_t> bytes(data, size);
  file.assign(bytes);

  std::uint32_t handle = 0;
  const std::int32_t status = DllQNOpenReadFile(file.path().c_str(), &handle);
  QM_FUZZ_CHECK((status == QN_STATUS_OK) == (handle != 0));
  if (status == QN_STATUS_OK) {
    readThroughExports(handle);
    const std::uint32_t closed = handle;
    DllQNCloseReadFile(&handle);
    QM_FUZZ_CHECK(handle == 0);
    readWithDeadHandle(closed);
  }
  readWithDeadHandle(0);
  // From memory the same bytes open the same way as from the file.
  QM_FUZZ_CHECK(readThroughClass(bytes) == status);
  return 0;
}
