// The sample stream a binding module's GetMeasData procedure returns: the
// samples handed out block by block, so that memory stays flat however long
// the recording is. Keeps a file its reader opened itself open until it is
// destroyed; the binding must outlive it.
#pragma once

#include <memory>
#include <utility>

namespace qm::bindings {

template <typename Block>
class MeasStream {
 public:
  // What reads the blocks of one family's files.
  class Reader {
   public:
    virtual ~Reader() = default;
    virtual bool next(Block& block) = 0;
    virtual bool failed() const = 0;
    virtual bool failureReported() const = 0;
  };

  explicit MeasStream(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}

  // The next rows into `block`; false, with no rows, when none is left or a
  // read failed.
  bool next(Block& block) { return reader_->next(block); }
  // A read failed: the rows before it were handed out, no more follow.
  bool failed() const { return reader_->failed(); }
  // The failure was a run-time error, already reported under the procedure's
  // name.
  bool failureReported() const { return reader_->failureReported(); }

 private:
  std::unique_ptr<Reader> reader_;
};

}  // namespace qm::bindings
