#include "app/engine/done_list/mod_comparestring.h"

#include "platform/locked_file.h"

namespace qm::donelist {
namespace {

constexpr std::string_view kErrorSuffix = ".Error.";

bool startsName(char before) { return before == '\r' || before == '\n' || before == ' '; }

bool endsName(std::string_view after) {
  return after.empty() || after.front() == '\r' || after.front() == '\n' || after.front() == ' ' ||
         after.starts_with(kErrorSuffix);
}

// Whole names only: "1.vds" must not count as listed because "R1.vds" is.
bool listsName(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  for (auto at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    if ((at == 0 || startsName(text[at - 1])) && endsName(text.substr(at + name.size()))) return true;
  }
  return false;
}

}  // namespace

std::string doneListPath(const std::string& programFolder) { return programFolder + "/" + kDoneListFileName; }

bool fkt_CompareStringInFile(const std::string& path, std::string_view name, const DoneListErrorReport& report) {
  try {
    platform::LockedFile file(path, platform::LockedFile::Access::Read);
    return listsName(file.readAll(), name);
  } catch (...) {
    if (!report) throw;
    report("fkt_CompareStringInFile of Modul mod_comparestring");
    return false;
  }
}

bool fkt_AddToFile(const std::string& path, std::string_view text, const DoneListErrorReport& report) {
  try {
    platform::LockedFile file(path, platform::LockedFile::Access::Append);
    file.append(text);
    file.close();
    return true;
  } catch (...) {
    if (!report) throw;
    report("fkt_AddToFile of Modul mod_comparestring");
    return false;
  }
}

}  // namespace qm::donelist
