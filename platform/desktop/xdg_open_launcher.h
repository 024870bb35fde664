// Opens documents through xdg-open, started with an argument list (never a
// shell) and left to run on its own.
#pragma once

#include <string>

#include "platform/desktop/document_opener.h"

namespace qm::platform {

class XdgOpenLauncher : public DocumentOpener {
 public:
  // `program` is looked up in PATH unless it holds a "/".
  explicit XdgOpenLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}

  // True when the opener program was started; what it does then is its own
  // business, so the call never waits for the opened document's program.
  bool open(const std::string& target, const std::string& folder) override;

 private:
  std::string program_;
};

}  // namespace qm::platform
