// The records of this user's ended runs: a record whose lock can be taken is
// no living run's. Read by the sweep that takes away what a killed run left
// (leftovers.h) and by the next run of a source whose step a killed run left.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/held_files/record_lines.h"

namespace qm::platform {

// Calls `visit` with each record of this user's ended runs in the records
// folders that pass the check (a regular file of this user's that no living
// run holds, opened without blocking and locked), until it returns false.
void forEachEndedRecord(const std::function<bool(int folder, const std::string& name, int record)>& visit);
// Strikes `entry` from the ended record open (and locked) as `record`.
void strikeFromRecord(int record, const RecordedEntry& entry);
// Lists `entry` in the ended record open (and locked) as `record`.
void noteInRecord(int record, const RecordedEntry& entry);

// A time as a record's lines give it: "seconds.nanoseconds".
std::string timeText(const timespec& time);

// The change time of a recording a sweep gave back by a rename (a
// GivenBack line): just before the rename and right after it.
struct GiveBackTimes {
  timespec before{};
  timespec after{};
};
std::string textOf(const GiveBackTimes& times);
std::optional<GiveBackTimes> giveBackTimesOf(std::string_view text);

// The step an ended run left for a source, and where a sweep gave the
// source back since, that give-back's times.
struct LeftStep {
  std::string step;
  std::optional<GiveBackTimes> givenBack;
};

// The step an ended run recorded for the source held as `fd`, `name` in the
// open folder `folder`, taken over into this run's record (and struck from
// the ended one's, with its give-back); nothing when no ended run left one.
std::optional<LeftStep> takeOverSourceStep(int folder, const std::string& name, int fd);

}  // namespace qm::platform
