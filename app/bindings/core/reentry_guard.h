// Keeps a binding module's procedures from being entered while another of
// them runs: they share the module's scratch values, and a window message
// handled during a long read could call in again.
#pragma once

#include <stdexcept>

namespace qm::bindings {

class ReentryGuard {
 public:
  // Throws std::logic_error when a procedure of the module already runs; the
  // procedure's trap reports it.
  explicit ReentryGuard(bool& moduleBusy) : busy_(moduleBusy) {
    if (busy_) throw std::logic_error("binding procedure called while another of its module runs");
    busy_ = true;
  }
  ~ReentryGuard() { busy_ = false; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace qm::bindings
