// Whole-line appends from several writers at once.
#include "platform/files/append_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

TEST(AppendFile, LinesOfSeveralProcessesNeverMix) {
  TempDir dir;
  const auto log = dir / "error.log";
  // Four forked writers each append 200 lines of 1000 copies of their own letter plus CR LF. Read
  // back, each line must be 1001 characters of one letter ending in CR (getline drops the LF), and
  // there must be exactly 800 of them.
  constexpr int kWriters = 4;
  constexpr int kLines = 200;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string line = std::string(1000, static_cast<char>('a' + writer)) + "\r\n";
      bool ok = true;
      // The loop keeps appending after a failure, and the child exits with 1 if any append failed.
      // _exit skips the exit handlers the child inherited from the test process.
      for (int i = 0; i < kLines; ++i) ok = appendWhole(log, line) && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    int status = 0;
    ::wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(readWholeFile(log).value_or(""));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(1001u, line.size());
    EXPECT_EQ(std::string::npos, line.substr(0, 1000).find_first_not_of(line[0]));
    EXPECT_EQ('\r', line.back());
  }
  EXPECT_EQ(kWriters * kLines, count);
}

TEST(AppendFile, UnwritablePathFails) {
  TempDir dir;
  // Fails both when a parent folder is missing and when the path is a folder itself.
  EXPECT_FALSE(appendWhole(dir / "missing" / "error.log", "x\r\n"));
  EXPECT_FALSE(appendWhole(dir.path(), "x\r\n"));
}

}  // namespace
}  // namespace qm::platform
