// mod_FileInfo: the file system's times of a recorder file of any family,
// appended to a page's file-information list after the header summary.
#pragma once

#include <string>

#include "platform/files/file_times.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Creation, last-write and last-access time, each in UTC as the regional
// short date, a blank and the regional short time; a creation time that is
// missing or in 1980 or earlier gives "[Unknown] [Unknown]". A path that
// names no file raises std::system_error to the caller.
void fkt_GetFileTimes(const services::ProgramContext& context, const std::string& path, std::string& created,
                      std::string& modified, std::string& accessed);

struct FileTimeTexts {
  std::string created;
  std::string modified;
  std::string accessed;
};

// The texts of fkt_GetFileTimes for times the file system gave.
FileTimeTexts fileTimeTexts(const services::ProgramContext& context, const platform::FileTimes& times);

// The three time lines, framed by a line of one blank before and after.
void fkt_ReadFileTimesInfo(const services::ProgramContext& context, const std::string& path,
                           services::ListSink& lst_fileinfo);

}  // namespace qm::bindings
