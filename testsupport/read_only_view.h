// A folder seen read-only under another path, as a template share the user
// may read but not write: a read-only bind mount for root (whom file modes
// do not stop), the folder and its files made read-only for anyone else.
// Undone when the view goes.
#pragma once

#include <filesystem>
#include <string>

namespace qm::testsupport {

class ReadOnlyView {
 public:
  // `at` is an empty folder; the view shows `folder` there.
  ReadOnlyView(std::filesystem::path folder, std::filesystem::path at);
  ~ReadOnlyView();
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;

  // Why there is no view (the system would not mount one); empty when there is.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace qm::testsupport
