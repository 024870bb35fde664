// The samples QNGetMeasData reads, handed out block by block, so that memory
// stays flat however long the recording is.
#pragma once

#include <cstddef>
#include <memory>

#include "app/bindings/qn_records.h"

namespace qm::bindings {

// Rows of one block.
inline constexpr std::size_t kQNMeasBlockRows = 4096;

class QNMeasData {
 public:
  class Reader;

  explicit QNMeasData(std::unique_ptr<Reader> reader);
  QNMeasData(QNMeasData&&) noexcept;
  QNMeasData& operator=(QNMeasData&&) noexcept;
  ~QNMeasData();

  // The next rows (at most kQNMeasBlockRows) into `block`; false, with no
  // rows, when none is left. A run-time error is reported as
  // "QNGetMeasData()" and ends the read after the rows already complete.
  bool next(QNMeasTables& block);
  // A read failed: the rows before it were handed out, the failed channel
  // or FIFO gives no more.
  bool failed() const;
  // The failure was a run-time error, already reported as "QNGetMeasData()".
  bool failureReported() const;

 private:
  std::unique_ptr<Reader> reader_;
};

}  // namespace qm::bindings
