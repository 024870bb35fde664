// Data images the parser tests share: a small image with one block of every
// kind, built through the test builder.
#pragma once

#include "testsupport/data_image_builder.h"

namespace qm::readers::dataimage::test {

// A Vel100P display image, version 16: three channels (the second 32-bit),
// six records in a ring starting at slot 4, alarms, messages, batch,
// events, control modes, table-form groups, loops, an unknown and a
// repeated block type.
testsupport::DataImageSpec everyBlockSpec();

// The smallest sound image: one 16-bit channel of an event file.
testsupport::DataImageSpec plainSpec();

}  // namespace qm::readers::dataimage::test
