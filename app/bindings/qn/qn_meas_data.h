// The samples QNGetMeasData reads, handed out block by block, so that memory
// stays flat however long the recording is.
#pragma once

#include <cstddef>

#include "app/bindings/core/meas_stream.h"
#include "app/bindings/qn/qn_records.h"

namespace qm::bindings {

// Rows of one block.
inline constexpr std::size_t kQNMeasBlockRows = 4096;

// A run-time error is reported as "QNGetMeasData()" and ends the read after
// the rows already complete; after a failed read the failed channel or FIFO
// gives no more.
using QNMeasData = MeasStream<QNMeasTables>;

}  // namespace qm::bindings
