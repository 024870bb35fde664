// Limits the size of the files this process writes, as a full disk would,
// for one test: a write beyond the limit fails with EFBIG instead of raising
// SIGXFSZ. Needs no rights and no mount; restored afterwards.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace qm::testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

}  // namespace qm::testsupport
