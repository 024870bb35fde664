// A small Lumo display recording for the program's runs, whole or damaged,
// and a check of a file against it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/data_image_builder.h"

namespace qm::startup {

// One channel tagged `tag`, three records from `firstValue` on.
testsupport::Image lumoRecording(const char* tag, int firstValue);

// The same with a body that no longer matches its CRC.
testsupport::Image damaged(const testsupport::Image& recording);

// Whether a file holds the recording's bytes, told without printing them.
::testing::AssertionResult holds(const std::filesystem::path& path, const testsupport::Image& bytes);

}  // namespace qm::startup
