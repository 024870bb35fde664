// A QN library that exports open and close only: the binding's test of a
// library that lacks a function it calls.
#include "readers/qn/include/DllQNFileAccess.h"

extern "C" {

int32_t DllQNOpenReadFile(const char* /*path*/, uint32_t* handle) {
  *handle = 1;
  return QN_STATUS_OK;
}

void DllQNCloseReadFile(uint32_t* handle) { *handle = 0; }

}  // extern "C"
