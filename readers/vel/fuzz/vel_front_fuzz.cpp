// Fuzzes the Vel front library: each input is a file, reached by a path
// (a memory file), tested, connected and opened through the front's
// exports and read with every one of them, the inner libraries' by-path
// tests as the reference for its type test. No input may crash, hang, read
// outside the file or write outside an output, and every answer must be
// one the interface promises.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "readers/vel/extended/include/DllVelExtFileAccess.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/fuzz/vel_call_outputs.h"
#include "readers/vel/fuzz/vel_front_queries.h"
#include "readers/vel/fuzz/vel_handle_reads.h"
#include "readers/vel/standard/include/DllVelEventDisplayFile32.h"
#include "testsupport/fuzz_check.h"
#include "testsupport/memory_file.h"

namespace {

using namespace qm::readers::vel::fuzz;

bool isType(std::int16_t t) {
  return t == VEL_TYPE_STANDARD_EVENT || t == VEL_TYPE_STANDARD_DISPLAY || t == VEL_TYPE_EXTENDED_EVENT ||
         t == VEL_TYPE_EXTENDED_DISPLAY;
}
bool isDisplay(std::int16_t t) { return t == VEL_TYPE_STANDARD_DISPLAY || t == VEL_TYPE_EXTENDED_DISPLAY; }

// The standard library's type when it takes the file, else the extended
// library's type or status.
std::int16_t testType(const char* path) {
  const std::int16_t type = DllVelgetTypeFile(path);
  std::int16_t standardType = 0, extendedType = 0;
  const std::int32_t standard = DllIsVelEventDisplayFile(path, &standardType);
  const std::int32_t extended = DllIsVelExtChEventDisplayFile(path, &extendedType);
  const std::int32_t expected = standard == VEL_STATUS_OK   ? standardType
                                : extended == VEL_STATUS_OK ? extendedType
                                                            : extended;
  QM_FUZZ_CHECK(type == expected);
  QM_FUZZ_CHECK(isType(type) || type == VEL_STATUS_NOT_THIS_FORMAT || type == VEL_STATUS_SHORT_HEADER ||
                type == VEL_STATUS_UNSUPPORTED || type == VEL_STATUS_NO_CHANNELS || type == VEL_STATUS_NO_RECORDS ||
                type == VEL_STATUS_YEAR_REFUSED);
  return type;
}

// The connection query by path: 48 or 49 for every file the test takes
// (the inner query checks the same header), else 1 without writing.
void connectByPath(const char* path, std::int16_t type) {
  CallOutputs o;
  const auto i = [&] { return o.value<std::int32_t>(); };
  char* serial = o.text(VEL_SERIAL_SIZE);
  std::int32_t* values[] = {i(), i(), i(), i(), i(), i(), i(), i(), i()};
  const std::int16_t result = DllVelgetFileConnectInfo(path, serial, values[0], values[1], values[2], values[3],
                                                       values[4], values[5], values[6], values[7], values[8]);
  if (!isType(type)) {
    QM_FUZZ_CHECK(result == VEL_STATUS_NOT_THIS_FORMAT && o.untouched());
    return;
  }
  QM_FUZZ_CHECK(result == (isDisplay(type) ? VEL_TYPE_STANDARD_DISPLAY : VEL_TYPE_STANDARD_EVENT));
  QM_FUZZ_CHECK(o.textsPadded());
}

void splitTimes(std::vector<std::int32_t> seconds) {
  for (std::int32_t extreme :
       {-1, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    seconds.push_back(extreme);
  }
  for (std::int32_t s : seconds) {
    CallOutputs o;
    const auto i = [&] { return o.value<std::int32_t>(); };
    std::int32_t *year = i(), *month = i(), *day = i(), *hour = i(), *minute = i(), *second = i();
    DllVeltoDateTime(s, year, month, day, hour, minute, second);
    if (s < 0 || *year == 0) {
      QM_FUZZ_CHECK(*year == 0 && *month == 0 && *day == 0 && *hour == 0 && *minute == 0 && *second == 0);
    } else {
      QM_FUZZ_CHECK(*year >= 1970 && *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31 && *hour >= 0 &&
                    *hour <= 23 && *minute >= 0 && *minute <= 59 && *second >= 0 && *second <= 60);
    }
    DllVeltoDateTime(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qm::testsupport::MemoryFile file;
  file.assign({data, size});
  const char* path = file.path().c_str();

  const std::int16_t type = testType(path);
  connectByPath(path, type);

  CallOutputs o;
  std::uint32_t* handle = o.value<std::uint32_t>();
  const std::int32_t opened = DllVelopenReadFile(path, handle);
  QM_FUZZ_CHECK(opened == VEL_STATUS_OK || opened == VEL_STATUS_NOT_THIS_FORMAT);
  QM_FUZZ_CHECK(DllVelopenReadFile(path, nullptr) == opened);
  FrontQueries queries;
  std::vector<std::int32_t> times;
  if (opened == VEL_STATUS_OK) {
    QM_FUZZ_CHECK(isType(type) && *handle != 0);
    const bool extended = type == VEL_TYPE_EXTENDED_EVENT || type == VEL_TYPE_EXTENDED_DISPLAY;
    times = readOpenFile(queries, *handle, {isDisplay(type), extended, type});
    QM_FUZZ_CHECK(queries.close(*handle) == VEL_STATUS_OK);
    readWithDeadHandle(queries, *handle);
  } else {
    // A refused open leaves the handle as it was.
    QM_FUZZ_CHECK(o.untouched());
  }
  readWithDeadHandle(queries, 0);
  splitTimes(times);
  return 0;
}
