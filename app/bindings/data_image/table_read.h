// How a read by table position ended: read, past the end of the table (the
// library's answer, not a failure), or failed. Callers read heads by index
// until the library says the table has no more.
#pragma once

namespace qm::bindings {

enum class TableRead { kRead, kPastEnd, kFailed };

}  // namespace qm::bindings
