// What every binding module shares: the program context, the code page of
// the library's texts, the file a Hold keeps open, the module's busy and
// reported flags, and the frame each procedure runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/bindings/core/library_text.h"
#include "app/bindings/core/reentry_guard.h"
#include "app/bindings/core/scoped_reader.h"
#include "app/services/reports/error_report.h"

namespace qm::services {
struct ProgramContext;
}  // namespace qm::services

namespace qm::bindings {

class BindingCore {
 public:
  // Opens the file at `path` (the file system's bytes) and writes the handle;
  // returns the library's status.
  using OpenFile = std::function<std::int32_t(const char* path, std::uint32_t& handle)>;

  // Keeps a file open while it lives, for the procedures called with its
  // path: a converter reading a file record by record then opens it once,
  // not once per record. Closed when the hold ends, on every path. A file
  // that cannot be opened is not held; the procedures then open it
  // themselves and fail as they would.
  class Hold {
   public:
    Hold(BindingCore& binding, const std::string& FileName);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    BindingCore& binding_;
  };

  BindingCore(const BindingCore&) = delete;
  BindingCore& operator=(const BindingCore&) = delete;

  // The last procedure failed with a run-time error it has already reported
  // (a missing library among them); a plain refusal of the library is not.
  bool failureReported() const { return reported_; }

  // Opens the file at `FileName` for a caller that keeps it open across
  // procedures and hands them its handle; `status` gets the library's answer.
  ScopedReader openFile(const std::string& FileName, std::int32_t& status) const;

 protected:
  // `open` and `close` are the module library's; they are called only while
  // the module lives.
  BindingCore(services::ProgramContext& context, platform::CodePage codePage, OpenFile open, ScopedReader::Close close);
  ~BindingCore();

  // The file to read: `hFile` when it is not 0, else the held file when
  // `FileName` is its path, else the file opened now by path.
  ScopedReader reader(std::uint32_t hFile, const std::string& FileName) const;

  // Runs `body(trap)` as procedure `name`: `clear()` empties its outputs
  // first; the module is guarded against re-entry. A run-time error is
  // reported under `name`, clears the outputs again and gives `failed`.
  template <typename Result, typename Clear, typename Body>
  Result procedure(const char* name, Result failed, Clear clear, Body body);
  // The same for a procedure without a result.
  template <typename Clear, typename Body>
  void procedure(const char* name, Clear clear, Body body);
  // The same for a procedure that reads the file: `body(trap, file)` runs
  // with the file open (see reader()); a file that does not open gives
  // `failed` with the outputs empty.
  template <typename Result, typename Clear, typename Body>
  Result fileProcedure(const char* name, std::uint32_t hFile, const std::string& FileName, Result failed, Clear clear,
                       Body body);

  // The whole buffer through the text filter.
  std::string filtered(const LibraryText& buffer);
  // Its first `width` bytes through the text filter; `padding` as for
  // LibraryText::decoded.
  std::string filtered(const LibraryText& buffer, std::size_t width, char padding = '\0');
  // The same, trimmed of blanks.
  std::string trimmedFiltered(const LibraryText& buffer);
  std::string trimmedFiltered(const LibraryText& buffer, std::size_t width);
  // The buffer as a target-name element.
  std::string nameElement(const LibraryText& buffer);
  std::string nameElement(const LibraryText& buffer, std::size_t width);

  services::ProgramContext& context_;
  const platform::CodePage codePage_;
  bool busy_ = false;  // a procedure of this module runs
  bool reported_ = false;

 private:
  OpenFile open_;
  ScopedReader::Close close_;
  std::optional<ScopedReader> held_;  // the file of a Hold
  std::string heldPath_;
};

template <typename Result, typename Clear, typename Body>
Result BindingCore::procedure(const char* name, Result failed, Clear clear, Body body) {
  clear();
  reported_ = false;
  services::Trap trap(context_, name);
  try {
    ReentryGuard guard(busy_);
    trap.step(10);
    return body(trap);
  } catch (...) {
    clear();
    reported_ = true;
    trap.report();
    return failed;
  }
}

template <typename Clear, typename Body>
void BindingCore::procedure(const char* name, Clear clear, Body body) {
  procedure(name, false, clear, [&](services::Trap& trap) {
    body(trap);
    return true;
  });
}

template <typename Result, typename Clear, typename Body>
Result BindingCore::fileProcedure(const char* name, std::uint32_t hFile, const std::string& FileName, Result failed,
                                  Clear clear, Body body) {
  return procedure(name, failed, clear, [&](services::Trap& trap) -> Result {
    const ScopedReader file = reader(hFile, FileName);
    if (!file.isOpen()) return failed;
    trap.step(20);
    return body(trap, file);
  });
}

}  // namespace qm::bindings
