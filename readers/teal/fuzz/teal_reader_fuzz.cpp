// Fuzzes the Teal library: each input is a container file, opened from a
// memory file through the exports and through the class, asked every query
// on every table, and checked without opening by the connect-info query. No
// input may crash, hang, read outside the file, write outside an output or
// answer with a status the interface does not have.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_file_access.h"
#include "readers/teal/tests/teal_query_walk.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

namespace {

using namespace qm::readers::teal;

bool openStatus(int s) {
  return s == TEAL_STATUS_OK || s == TEAL_STATUS_UNKNOWN_FILE || s == TEAL_STATUS_NO_RECORD ||
         s == TEAL_STATUS_NO_CHANNEL || s == TEAL_STATUS_BAD_YEAR || s == TEAL_STATUS_CANNOT_READ;
}

void expectEmpty(const std::string& failure) {
  if (!failure.empty()) std::fprintf(stderr, "unexpected answer: %s\n", failure.c_str());
  QM_FUZZ_CHECK(failure.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qm::testsupport::MemoryFile file;
  file.assign(std::span<const std::uint8_t>(data, size));

  std::uint32_t handle = 0;
  std::int32_t mask = 0;
  const int status = DllTealopenReadFile(file.path().c_str(), &mask, &handle);
  QM_FUZZ_CHECK(openStatus(status));
  QM_FUZZ_CHECK((status == TEAL_STATUS_OK) == (handle != 0));
  if (handle != 0) {
    expectEmpty(test::walkEveryExport(handle));
    DllTealcloseReadFile(handle);

    CDllTealFileAccess reader;
    QM_FUZZ_CHECK(reader.open(file.path(), mask) == TEAL_STATUS_OK);
    expectEmpty(test::walkEveryMember(reader));
  }

  TealConnectInfo info;
  const int checked = CDllTealFileAccess::getCnctInfoFile(file.path(), info);
  QM_FUZZ_CHECK(openStatus(checked));
  return 0;
}
