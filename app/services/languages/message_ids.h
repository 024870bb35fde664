// The ids of the messages the program looks up in section "MSG" of the
// language file. A message is asked for only through MessageId, which
// accepts nothing but an id of this list, so the language files that come
// with the program can be checked against the whole list.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace qm::services {

inline constexpr std::array<std::string_view, 20> kMessageIds = {
    "createfile",           // status line: the output file is being created
    "startconverting",      // status line: the conversion starts
    "insertvalue",          // status line: values are written, followed by " <record>/<count>"
    "insertalarm",          // status line: alarms are written
    "insertmessage",        // status line: messages are written
    "insertoperationlogs",  // status line: operation logs are written
    "runmakro",             // status line: the workbook macro runs
    "printfile",            // status line, directly followed by the output path
    "closefile",            // status line: the output file is closed
    "finished",             // status line: the conversion has finished
    "movefile",             // status line: the source file is moved
    "deletefile",           // status line: the source file is deleted
    "puzzlefilename",       // status line: the target name is built from the file header
    "allreadycompiled",     // alert, followed by a line with the file name
    "Pathnotexist",         // error report and message box, followed by " <folder>"
    "filenotexist",         // error report, followed by " <file>"
    "TemplateNotExist",     // status line, followed by ": <template>"
    "SaveChanges",          // question: save the changed settings?
    "CheckSettings",        // warning: the settings name folders that do not exist
    "time",                 // status line, directly followed by the run time
};

class MessageId {
 public:
  // Only an id of kMessageIds compiles: a listed id is evaluated at compile
  // time, anything else fails to.
  consteval MessageId(const char* id) : id_(id) {
    if (std::find(kMessageIds.begin(), kMessageIds.end(), id_) == kMessageIds.end()) {
      throw "not a message id of kMessageIds";
    }
  }

  std::string_view text() const { return id_; }

 private:
  std::string_view id_;
};

}  // namespace qm::services
