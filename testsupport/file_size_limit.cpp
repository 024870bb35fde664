/*
 * The constructor ignores SIGXFSZ and lowers only the soft limit, keeping the hard one; the
 * destructor restores both in reverse order.
 */
#include "testsupport/file_size_limit.h"

namespace qm::testsupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limited = previous_;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  signal(SIGXFSZ, previousHandler_);
}

}  // namespace qm::testsupport
