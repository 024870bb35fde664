// The step on a converted source (moved, deleted, renamed, listed) while it
// is still to come, in the run's record: a run killed once its outputs had
// their final names leaves it to the next run of the same recording, which
// takes that step instead of converting the recording a second time.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qm::engine {

// What the step needs of the conversion that came before it.
struct SourceStep {
  bool failed = false;      // the outputs bear ".Error." names
  std::string namePart;     // the outputs' name, which a pattern-named source takes
  std::string original;     // the source's name when it was converted
  std::string backupName;   // the name the move into the backup folder was giving it; empty before
  std::vector<std::string> outputs;  // the outputs as they were given their names (outputIdentity); none: not converted
};

// An output as a step names it: the file open as `fd`, whatever name it
// takes. Nothing but the file itself bears it.
std::string outputIdentity(int fd);
// Whether every output of `step` has a name in the open folder `folder`
// that no hidden name of the program's is, known by a lasting identity: the
// outputs were named, and the source's step is all that was left.
bool outputsNamed(const SourceStep& step, int folder);

// The source's state as the run last left it: its change time, which every
// write moves (also one that sets the modification time back), modification
// time and size; where its folder's times cannot show a rewrite (cards,
// shares), its size and the digest of its bytes instead.
struct SourceState {
  timespec changed{};
  timespec modified{};
  off_t size = -1;  // -1: it could not be looked at
  std::string digest;

  bool operator==(const SourceState& other) const;
  // As a record's step names it.
  std::string text() const;
};

// The source held as `fd`, `name` in the open folder `folder`, while its step
// is to come, and as the run last left it: its state is noted when the
// record is made, before the run reads it.
class SourceStepRecord {
 public:
  SourceStepRecord(int folder, int fd, std::string name);
  SourceStepRecord(const SourceStepRecord&) = delete;
  SourceStepRecord& operator=(const SourceStepRecord&) = delete;

  // The step a killed run of this user left for the source, now this run's:
  // only while the source is certainly as that run left it (its change time
  // and size; a rewrite in place moves the change time whatever it does to
  // the modification time). Else it is dropped and the source converted again.
  // A source the killed run's record gave back by a rename counts its change
  // time from before that rename, while the rename is its last change.
  std::optional<SourceStep> takeOver();
  // Whether the source is as the run left it: as when its read began, or as
  // the run's own last step on it left it. A source that no longer bears its
  // name counts as unchanged where it shows no change of its own (all but
  // its change time as noted, which a name taken from it moves): the step
  // leaves what came under the name.
  bool unchanged() const;
  // Whether the source shows no change at a glance, without a read of its
  // bytes: its size, and its times where they show a rewrite (there this is
  // unchanged()). A step that looks at the bytes at its own call asks this
  // before, so that no recording is read twice in a row.
  bool unchangedAtAGlance() const;
  // Whether the source the run set aside (a rename, which moved its change
  // time) is as the run left it but for its change time.
  bool unchangedSetAside() const;
  // unchangedSetAside(), and where it is, that change time noted as the
  // run's own (touched): a give-back after a kill is told from a change by it.
  bool setAsideUnchanged();
  // Whether the file open as `fd` (a copy of the source) holds the bytes
  // the run read: by the digest where one was noted, else by its size.
  bool holdsTheBytesRead(int fd) const;
  // Why the last look at the source (unchanged, unchangedAtAGlance,
  // unchangedSetAside, or the one as the record was made) could not read
  // it; nothing where it could. A source that cannot be read counts as
  // changed: no step is taken on it. One that could not be read as the
  // record was made has no state to be told unchanged by: every later look
  // is that one, and says why.
  const std::error_code& readError() const { return readError_; }
  // Writes that `step` is to come, in place of what was written before, for
  // the source as the run left it: a later run takes it only on that state.
  void write(const SourceStep& step);
  // The move into the backup folder gives the source `name`: written with
  // the rest of the step as it stands.
  void writeBackupName(const std::string& name);
  // The run changed the source's change time itself (a further name, a
  // rename): that much of it is now as the run left it, and nothing else.
  void touched();
  // The source now bears `name`, given by the run, as touched() says.
  void renamed(const std::string& name);
  // The step is over, whatever became of it.
  void done();

 private:
  // Whether the look as the record was made could read the source.
  bool lookedAt() const;

  int folder_;
  int fd_;
  std::string name_;
  bool digested_;  // a digest tells a rewrite here
  mutable std::error_code readError_;  // of the last look
  SourceState state_;
  bool written_ = false;
  SourceStep step_;
};

}  // namespace qm::engine
