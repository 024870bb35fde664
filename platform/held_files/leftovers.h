// What killed runs of this user left in the folders they worked in, taken
// away by a later run through the killed runs' own records (run_record.h,
// ended_records.h): only the very entries a record lists, each where the
// record says and still the file or folder it was (its identity), never an
// entry for the look of its name; but in a run's own 0700 folder, which
// only the run and a program it handed the folder write, the files of the
// names the run noted there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/held_files/held_names.h"

namespace qm::platform {

// A recording a killed run left on its way, given a name of its own because
// another file had taken the one it came from.
struct GivenBack {
  std::filesystem::path name;   // the name it came from
  std::filesystem::path given;  // the name it has now
};

// Takes away what the records of this user's ended runs list (never a
// living run's, nor this process's): a file of the run's is removed, and
// so is a file in its own folder that bears a name it noted there; a
// recording on its way gets back the name it came from, or where that is
// taken one `placeElsewhere` finds; a folder it made goes once empty (of
// what the record lists in it: nothing else in it is ever removed) and
// unused; a file it listed before making it goes only while it is as made
// (empty, the user's, one name, born since, unheld). A source whose step is
// still to come waits for its next run.
// Links are never followed. A record goes once nothing it lists is left; an
// entry that cannot be reached now (an unreadable folder) keeps it for a
// later run. A record with what no run can tell (a line this version
// cannot read, an entry known by nothing lasting, more entries than a run
// takes) is set aside, kept for the user, its entries left as they are.
struct EndedRuns {
  std::vector<GivenBack> given;                  // recordings given another name
  std::vector<std::filesystem::path> setAside;   // records kept unread from now on
};
EndedRuns takeAwayEndedRuns(const PlaceUnderFreeName& placeElsewhere);

}  // namespace qm::platform
