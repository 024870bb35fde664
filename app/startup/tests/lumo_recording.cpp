/*
 * Builds a three-record, one-channel data image for the program's runs, makes a copy with a byte
 * near its end flipped, and compares a file's bytes with an image.
 */
#include "app/startup/tests/lumo_recording.h"

#include <string>

#include "app/startup/tests/program_folder.h"
#include "testsupport/damage.h"

namespace qm::startup {

testsupport::Image lumoRecording(const char* tag, int firstValue) {
  testsupport::DataImageSpec spec;
  testsupport::DataImageChannel channel;
  channel.tag = tag;
  spec.channels = {channel};
  // With firstValue 300 the records are {300, 310}, {301, 311} and {302, 312}.
  for (int r = 0; r < 3; ++r) spec.records.push_back({firstValue + r, firstValue + 10 + r});
  return testsupport::buildDataImage(spec).bytes;
}

testsupport::Image damaged(const testsupport::Image& recording) {
  return testsupport::withFlippedByte(recording, recording.size() - 3, 0x01);
}

::testing::AssertionResult holds(const std::filesystem::path& path, const testsupport::Image& bytes) {
  const std::string found = readFile(path);
  if (found == std::string(bytes.begin(), bytes.end())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds " << found.size() << " bytes, not the recording's "
                                       << bytes.size();
}

}  // namespace qm::startup
