// Reader libraries bound at the first call of a function.
#include "app/bindings/core/reader_library.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qm::bindings {
namespace {

// The function behind the fake export; the doubled result shows the bound call reached it.
std::int32_t twice(std::int32_t value) { return 2 * value; }

// What the fakes saw, in order: every path opened and every export looked up.
struct Calls {
  std::vector<std::string> opened;
  std::vector<std::string> looked;
};

// A library serving a fixed export map that records each lookup; an unknown name gives nullptr.
class FakeLibrary : public platform::SharedLibrary {
 public:
  FakeLibrary(Calls& calls, std::map<std::string, void*> exports) : calls_(calls), exports_(std::move(exports)) {}
  void* symbol(const std::string& name) const override {
    calls_.looked.push_back(name);
    const auto found = exports_.find(name);
    return found == exports_.end() ? nullptr : found->second;
  }

 private:
  Calls& calls_;
  std::map<std::string, void*> exports_;
};

// A loader that records each open. With present false it throws; otherwise it returns a library
// exporting only DllQNTwice.
class FakeLoader : public platform::SharedLibraryLoader {
 public:
  explicit FakeLoader(Calls& calls) : calls_(calls) {}
  std::unique_ptr<platform::SharedLibrary> open(const std::string& path) const override {
    calls_.opened.push_back(path);
    if (!present) throw std::runtime_error("no such file");
    return std::make_unique<FakeLibrary>(calls_,
                                         std::map<std::string, void*>{{"DllQNTwice", reinterpret_cast<void*>(&twice)}});
  }
  bool present = true;

 private:
  Calls& calls_;
};

// Members are built in declaration order, so calls exists before the loader and library that refer
// to it.
struct Fixture {
  Calls calls;
  std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>(calls);
  std::shared_ptr<ReaderLibrary> library = std::make_shared<ReaderLibrary>(loader, "/opt/qm", "DllQNFileAccess");
};

TEST(ReaderLibrary, LoadsByAbsolutePathAtTheFirstCallAndKeepsTheBinding) {
  Fixture f;
  auto function = ReaderLibrary::bind<std::int32_t(std::int32_t)>(f.library, "DllQNTwice");
  // bind alone opens nothing; loading waits for the first call.
  EXPECT_TRUE(f.calls.opened.empty());
  EXPECT_EQ(6, function(3));
  EXPECT_EQ(8, function(4));
  // Two calls, yet one open and one lookup: the callable keeps the bound address and the library
  // keeps its load.
  EXPECT_EQ(std::vector<std::string>{"/opt/qm/DllQNFileAccess.so"}, f.calls.opened);
  EXPECT_EQ(std::vector<std::string>{"DllQNTwice"}, f.calls.looked);
}

TEST(ReaderLibrary, AMissingLibraryFailsEveryCallThatNeedsIt) {
  Fixture f;
  f.loader->present = false;
  auto function = ReaderLibrary::bind<std::int32_t(std::int32_t)>(f.library, "DllQNTwice");
  // Both calls fail with the path in the message, so a failed load is not remembered and is tried
  // again.
  for (int call = 0; call < 2; ++call) {
    try {
      function(1);
      ADD_FAILURE() << "a call without its library went through";
    } catch (const BindingError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("/opt/qm/DllQNFileAccess.so"));
    }
  }
  // Installed later, the library binds at the next call.
  f.loader->present = true;
  // 2 is twice(1), so this retry loaded the library and bound the export.
  EXPECT_EQ(2, function(1));
}

TEST(ReaderLibrary, AMissingFunctionFailsItsCallsOnly) {
  Fixture f;
  auto missing = ReaderLibrary::bind<void()>(f.library, "DllQNGetFileHeader");
  auto present = ReaderLibrary::bind<std::int32_t(std::int32_t)>(f.library, "DllQNTwice");
  try {
    missing();
    ADD_FAILURE() << "a missing function was called";
  } catch (const BindingError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("DllQNGetFileHeader"));
  }
  EXPECT_EQ(10, present(5));
  // The missing function's failed lookup had already loaded the library, and the present function
  // reused it, so there is one open in all.
  EXPECT_EQ(1u, f.calls.opened.size());
}

}  // namespace
}  // namespace qm::bindings
