/*
 * Turns a file's creation, modification and access times into display texts in UTC, using the
 * context's regional short-date and time settings, and appends them to a file-information list.
 * fkt_ReadFileTimesInfo calls fkt_GetFileTimes, which reads the times from the platform and
 * formats them through fileTimeTexts.
 */
#include "app/bindings/core/file_info/mod_file_info.h"

#include <ctime>

#include "app/services/helpers/clock_text.h"
#include "app/services/reports/list_sink.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// Creation years up to and including this one are shown as unknown; 1981 and later are formatted.
constexpr int kLastUnknownYear = 1980;

std::tm utcCalendar(std::chrono::sys_seconds when) {
  const std::time_t seconds = when.time_since_epoch().count();
  std::tm calendar{};
  // gmtime_r converts in UTC, so the process time zone never changes the texts.
  gmtime_r(&seconds, &calendar);
  return calendar;
}

std::string timeText(const services::ProgramContext& context, std::chrono::sys_seconds when) {
  const std::tm calendar = utcCalendar(when);
  return services::shortDateText(calendar, context.regionalSettings.ShortDate()) + " " +
         services::timeText(calendar, context.regionalSettings.TimeSeparator(), false);
}

}  // namespace

FileTimeTexts fileTimeTexts(const services::ProgramContext& context, const platform::FileTimes& times) {
  FileTimeTexts texts;
  // tm_year counts from 1900, so a time in 1980 gives 80 + 1900 = 1980, which is not greater and
  // shows as unknown.
  if (times.created && utcCalendar(*times.created).tm_year + 1900 > kLastUnknownYear) {
    texts.created = timeText(context, *times.created);
  } else {
    texts.created = "[Unknown] [Unknown]";
  }
  texts.modified = timeText(context, times.modified);
  texts.accessed = timeText(context, times.accessed);
  return texts;
}

void fkt_GetFileTimes(const services::ProgramContext& context, const std::string& path, std::string& created,
                      std::string& modified, std::string& accessed) {
  FileTimeTexts texts = fileTimeTexts(context, platform::fileTimes(path));
  created = std::move(texts.created);
  modified = std::move(texts.modified);
  accessed = std::move(texts.accessed);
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
