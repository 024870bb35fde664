// The lines of a run's record: one line a made entry ("M"), one a strike
// ("X") of an entry made before, each whole or none, so that a record read
// after a kill lists what still stands and nothing cut short.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_files/entry_identity.h"

namespace qm::platform {

// One entry of a record: what was made, where, and what a later run does
// with it when the run was killed.
struct RecordedEntry {
  enum class Kind {
    File,        // a file of the run's: removed
    Returning,   // a file on its way through a name of the run's: back to `to` in `toFolder`
    OwnFolder,   // a folder of the run's own: removed once what it lists in it is gone
    Folder,      // a folder the run made: removed once empty and nobody uses it
    SourceStep,  // a converted source whose step is still to come: `to` says which (takeOverSourceStep)
    GivenBack,   // a Returning file a sweep gave back while its step was still to come: `to` holds its change
                 // times around that rename (GiveBackTimes); kept while the step is
    Unmade,      // a folder about to be made, known by nothing yet: removed while it is an empty 0700 one of the user's
    UnmadeFile,  // a file about to be made under a random name, known by the second it was noted (notedNow):
                 // removed while it is an empty, unheld file of the user's with one name, born since
    Written,     // files a program handed the run's own folder writes there, `name` a pattern of their names; the
                 // identity is the folder's: removed while it is a 0700 folder of the user's
  };
  // Where an entry lies: a folder's path when it was recorded, and the
  // folder's identity, which the path must still lead to.
  struct Place {
    std::filesystem::path path;
    EntryIdentity identity;
  };

  Kind kind = Kind::File;
  Place folder;
  std::string name;
  EntryIdentity identity;
  // Returning only: where the file goes back to.
  Place toFolder;
  // Returning: the name it goes back to; SourceStep: the step; GivenBack: the change times.
  std::string to;
};

// Whether an entry of `kind` is listed before it is made: it bears no
// lasting identity of its own.
bool isUnmade(RecordedEntry::Kind kind);

// The place of the open folder `folder`: its path as the system knows it
// now, and its identity; nothing without the path, as a later run could
// not find the entry.
std::optional<RecordedEntry::Place> placeOf(int folder);

// What a made line and the line that strikes it share: the entry's folder,
// name and identity. Every key of an entry in a folder starts with the
// folder's key.
std::string keyOf(const EntryIdentity& folder, std::string_view name, const EntryIdentity& identity);
std::string keyOf(const RecordedEntry& entry);
std::string folderKey(const EntryIdentity& folder);

// The text of the line that lists `entry` as made, and of the line that
// strikes the entry of `key`; each ends with its line end.
std::string madeLine(const RecordedEntry& entry);
std::string struckLine(const std::string& key);

// The entries the record open as `record` still lists as made, read line by
// line in bounded memory; a damaged line is skipped. `complete` tells
// whether every line was read and every entry taken (a huge record is taken
// in part; a line that was being written when the run was killed is no loss).
std::vector<RecordedEntry> readRecord(int record, bool& complete);

}  // namespace qm::platform
