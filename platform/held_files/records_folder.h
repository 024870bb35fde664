// Where the runs' records of this user live: a real 0700 folder of the
// user's, checked without writing a record, and the names records bear in
// it, which tell a living run's record from an ended run's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileio/file_descriptor.h"

namespace qm::platform {

// Where records may be kept, in the order they are tried: the service
// manager's state folder's "runs", the state folder's "quillmark/runs", made
// below the user's own home or an existing state folder only, then the
// runtime folder's.
struct RecordsPlace {
  std::filesystem::path path;
  std::filesystem::path root;  // exists, or no records are kept here
  std::vector<const char*> levels;
};
std::vector<RecordsPlace> recordsPlaces();

// The records folder of `place`, its levels made where missing when
// `make`; `why` gets why it does not serve.
fileio::FileDescriptor openRecordsPlace(const RecordsPlace& place, bool make, std::string& why);
// The first records folder that serves, made where missing when `make`;
// `why` gets why none serves.
fileio::FileDescriptor openRecordsFolder(bool make, std::string& why);

// A new record in the open records folder `folder`, locked before any sweep
// can find it; `name` gets its name. An invalid descriptor, errno set, when
// none can be made.
fileio::FileDescriptor newRecord(int folder, std::string& name);
// Whether `name` in a records folder is a record's, or one's that a run was
// still making.
bool isRecordName(const std::string& name);
// Whether `name` in a records folder is a record a run was making when it
// ended, before it wrote in it.
bool isUnusedRecordName(const std::string& name);
// Sets the ended record `name` in the records folder `folder` aside where
// no sweep reads it again, kept for the user; its new path, or nothing.
std::optional<std::filesystem::path> setAsideRecord(int folder, const std::string& name);

}  // namespace qm::platform
