#include "readers/common/to_date_time.h"

#include <ctime>

namespace qm::readers {
namespace {

void setIf(std::int32_t* out, int value) {
  if (out) *out = value;
}

}  // namespace

void toDateTime(std::int32_t seconds, std::int32_t* year, std::int32_t* month, std::int32_t* day,
                std::int32_t* hour, std::int32_t* minute, std::int32_t* second) {
  std::tm t{};
  const std::time_t time = seconds;
  // A negative value never stood for a date before 1970: it is "no time".
  const bool split = seconds >= 0 && localtime_r(&time, &t) != nullptr;
  setIf(year, split ? t.tm_year + 1900 : 0);
  setIf(month, split ? t.tm_mon + 1 : 0);
  setIf(day, split ? t.tm_mday : 0);
  setIf(hour, split ? t.tm_hour : 0);
  setIf(minute, split ? t.tm_min : 0);
  setIf(second, split ? t.tm_sec : 0);
}

}  // namespace qm::readers
