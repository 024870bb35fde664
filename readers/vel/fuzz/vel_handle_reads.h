// Every handle query of a Vel reader on an open file, with the indexes and
// counts the file announces and with bad ones (-1, the count, the extremes),
// data runs inside, at the end of and beyond the records, all into outputs
// of exactly the published sizes; then every query with a handle that names
// no file. Each answer is checked against what the interface promises.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "readers/vel/fuzz/vel_queries.h"

namespace qm::readers::vel::fuzz {

struct FileFacts {
  bool display;                           // the file's kind
  bool extended;                          // the extended-channel layout
  std::optional<std::int16_t> info2Type;  // what the second information query writes as type
};

// The work per file is bounded (a few channels, runs of a few records), so
// any input reads quickly. Returns the times seen (trigger, first and last
// record), as seconds.
std::vector<std::int32_t> readOpenFile(VelQueries& queries, std::uint32_t handle, const FileFacts& facts);

// Every query with a handle that names no open file: 1 and nothing written
// (the close 0).
void readWithDeadHandle(VelQueries& queries, std::uint32_t handle);

}  // namespace qm::readers::vel::fuzz
