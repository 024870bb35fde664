/*
 * Reads a file's creation, modification and access times and formats each as a UTC date and time,
 * using the regional short date and time separator. It then writes the three as tab-separated
 * lines to a list, framed by blank lines.
 */
#include "app/bindings/mod_file_info.h"

#include <ctime>

#include "app/services/clock_text.h"
#include "app/services/list_sink.h"
#include "app/services/program_context.h"
#include "platform/file_times.h"

namespace qm::bindings {
namespace {

constexpr int kLastUnknownYear = 1980;

std::tm utcCalendar(std::chrono::sys_seconds when) {
  const std::time_t seconds = when.time_since_epoch().count();
  std::tm calendar{};
  // gmtime_r breaks the time down in UTC, so the local zone never shifts the texts.
  gmtime_r(&seconds, &calendar);
  return calendar;
}

std::string timeText(const services::ProgramContext& context, std::chrono::sys_seconds when) {
  const std::tm calendar = utcCalendar(when);
  return services::shortDateText(calendar, context.regionalSettings.ShortDate()) + " " +
         services::timeText(calendar, context.regionalSettings.TimeSeparator(), false);
}

}  // namespace

void fkt_GetFileTimes(const services::ProgramContext& context, const std::string& path, std::string& created,
                      std::string& modified, std::string& accessed) {
  const platform::FileTimes times = platform::fileTimes(path);
  // A missing creation time, or one in 1980 or earlier, is shown as unknown. tm_year counts from
  // 1900, so 80 means 1980.
  if (times.created && utcCalendar(*times.created).tm_year + 1900 > kLastUnknownYear) {
    created = timeText(context, *times.created);
  } else {
    created = "[Unknown] [Unknown]";
  }
  modified = timeText(context, times.modified);
  accessed = timeText(context, times.accessed);
}

void fkt_ReadFileTimesInfo(const services::ProgramContext& context, const std::string& path,
                           services::ListSink& lst_fileinfo) {
  lst_fileinfo.appendLine(" ");
  std::string created, modified, accessed;
  fkt_GetFileTimes(context, path, created, modified, accessed);
  lst_fileinfo.appendLine("File Created: \t" + created);
  lst_fileinfo.appendLine("Last Modified: \t" + modified);
  lst_fileinfo.appendLine("Last Accessed: \t" + accessed);
  lst_fileinfo.appendLine(" ");
}

}  // namespace qm::bindings
