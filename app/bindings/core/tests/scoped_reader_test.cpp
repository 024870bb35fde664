// The reader handle of a binding procedure: the caller's, or its own.
#include "app/bindings/core/scoped_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qm::bindings {
namespace {

// A fake library. Open counts its calls, writes handleWritten and returns openStatus; close
// records each handle it gets.
struct Library {
  std::int32_t openStatus = 0;
  std::uint32_t handleWritten = 9;
  int opens = 0;
  std::vector<std::uint32_t> closed;

  ScopedReader reader(std::uint32_t given) {
    return ScopedReader(
        given,
        [this](std::uint32_t& handle) {
          ++opens;
          handle = handleWritten;
          return openStatus;
        },
        [this](std::uint32_t handle) { closed.push_back(handle); });
  }
};

TEST(ScopedReader, UsesTheCallersHandleAndLeavesItOpen) {
  Library library;
  {
    // Handle 5 comes from the caller, so nothing is opened and nothing is closed at the end of the
    // scope.
    const ScopedReader reader = library.reader(5);
    EXPECT_EQ(5u, reader.handle());
  }
  EXPECT_EQ(0, library.opens);
  EXPECT_TRUE(library.closed.empty());
}

TEST(ScopedReader, ClosesWhatItOpenedAlsoWhenAnErrorLeavesTheProcedure) {
  Library library;
  // The throw leaves the scope through the destructor, which must still close the handle 9 it
  // opened.
  EXPECT_THROW(
      {
        const ScopedReader reader = library.reader(0);
        EXPECT_EQ(9u, reader.handle());
        throw std::runtime_error("read failed");
      },
      std::runtime_error);
  EXPECT_EQ(std::vector<std::uint32_t>{9}, library.closed);
}

TEST(ScopedReader, AFailedOpenLeavesNoHandleWhateverTheLibraryWrote) {
  Library library;
  // Status 4 fails the open even though handle 9 is written; the reader must ignore that handle
  // and close nothing.
  library.openStatus = 4;
  {
    const ScopedReader reader = library.reader(0);
    EXPECT_FALSE(reader.isOpen());
  }
  EXPECT_TRUE(library.closed.empty());
}

}  // namespace
}  // namespace qm::bindings
