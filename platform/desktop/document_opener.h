// Opening a document, folder or link with the program the desktop registers for it.
#pragma once

#include <string>
#include <vector>

namespace qm::platform {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // True when the desktop accepted the request; `folder`, when not empty, is
  // the working folder of the opening program.
  virtual bool open(const std::string& target, const std::string& folder) = 0;
};

// Keeps the requests for tests and answers with a fixed result.
class RecordingDocumentOpener : public DocumentOpener {
 public:
  struct Request {
    std::string target;
    std::string folder;
  };
  bool open(const std::string& target, const std::string& folder) override {
    requests.push_back({target, folder});
    return result;
  }
  std::vector<Request> requests;
  bool result = true;
};

}  // namespace qm::platform
