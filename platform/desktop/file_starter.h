// Starting a file, program or link with what the desktop has for it, answered
// with the result numbers the launcher shows (above 32 means started).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

// The result numbers; 26, 28 to 30 and 32 cannot occur here but keep their
// place for the texts that name them.
enum StartResult : int {
  kStartOutOfResources = 0,
  kStartFileNotFound = 2,
  kStartPathNotFound = 3,
  kStartAccessDenied = 5,
  kStartOutOfMemory = 8,
  kStartBadExecutable = 11,
  kStartSharingViolation = 26,
  kStartAssociationIncomplete = 27,
  kStartDdeTimeout = 28,
  kStartDdeFailed = 29,
  kStartDdeBusy = 30,
  kStartNoAssociation = 31,
  kStartLibraryNotFound = 32,
  kStarted = 42,
};

// The show commands a caller may ask for.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowNormalActive = 5;
inline constexpr int kShowMinimized = 6;

class FileStarter {
 public:
  virtual ~FileStarter() = default;
  // Opens `target`: a link with the desktop's handler for its scheme, an
  // executable file as a program of its own with `parameters` as its
  // arguments, any other file with the default application of its type.
  // The started program runs on; the call does not wait for it.
  virtual int start(const std::string& target, const std::string& parameters, int showCommand) = 0;
};

// Through GIO and, for programs, a detached child process. The desktop
// decides the window state: GIO cannot ask for minimized or maximized, so
// the show command is not used.
class GioFileStarter : public FileStarter {
 public:
  int start(const std::string& target, const std::string& parameters, int showCommand) override;
};

// Keeps the requests for tests and answers with a fixed result.
class RecordingFileStarter : public FileStarter {
 public:
  struct Request {
    std::string target;
    std::string parameters;
    int showCommand = 0;
  };
  int start(const std::string& target, const std::string& parameters, int showCommand) override {
    requests.push_back({target, parameters, showCommand});
    return result;
  }
  std::vector<Request> requests;
  int result = kStarted;
};

// Program arguments from a parameter text: split at blanks, double quotes
// group blanks into one argument and are dropped; "" is an empty argument.
std::vector<std::string> splitParameters(std::string_view parameters);

}  // namespace qm::platform
