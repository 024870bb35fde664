// The recordings the QN tests read: described once, built in either byte
// order by the test-file builder.
#pragma once

#include <cstdint>
#include <vector>

#include "readers/qn/qn_file_access.h"
#include "testsupport/qn_file_builder.h"

namespace qm::readers::qn::test {

// Two units. Unit 0: FIFO 0 scan-wise with PC times and times, a ring of 8
// slots whose oldest scan is in slot 5, 6 scans of three channels (2-byte,
// 4-byte integer, 4-byte float); FIFO 1 channel-wise, 5 scans of two
// channels. Unit 1: FIFO 0 scan-wise with times only, no scans yet; FIFO 1
// scan-wise, 3 scans of one channel. Also every table, marks with an
// empty slot, a comment and reference files.
testsupport::QnFileDescription sampleRecording(testsupport::Order order);

// A FIFO of `scans` scans of `channels` 2-byte channels (values scan x 10 + channel).
testsupport::QnFileDescription oneFifoRecording(bool scanWise, std::uint32_t scans, std::uint32_t channels,
                                    testsupport::Order order = testsupport::Order::Little);

std::vector<std::uint8_t> sampleImage(testsupport::Order order);

// Opens an image from memory; the reader's status.
int openImage(CDllQnFileAccess& reader, std::vector<std::uint8_t> image);

}  // namespace qm::readers::qn::test
