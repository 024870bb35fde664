// SIGTERM, SIGINT and SIGHUP while work is in hand that must end cleanly
// (a conversion removes its temporary outputs and leaves its source): while
// a watch is alive they are only noted, and the work asks for them at its
// next step. At any other time each does what it did before the first
// watch: it ends the program, or nothing when the program was started
// ignoring it (as nohup starts one).
#pragma once

namespace qm::platform {

class InterruptWatch {
 public:
  // Starts noting, with nothing noted yet unless another watch is alive: a
  // watch inside another ends with it, not before, and keeps its signal.
  InterruptWatch();
  // Stops noting once no other watch is alive; what was noted stays readable.
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The first signal noted by the latest watch, 0 when none was.
  static int noted();
};

}  // namespace qm::platform
