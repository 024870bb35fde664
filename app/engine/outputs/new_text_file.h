// A text output, written from its start into the file the conversion entry
// claimed for it (or a new one), never through a link. Lines are gathered
// and written in large pieces.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "app/engine/outputs/held_outputs.h"
#include "fileio/file_descriptor.h"

namespace qm::engine {

// The file cannot be opened, written or closed: a fault of the target.
struct OutputFileError : std::system_error {
  using std::system_error::system_error;
};

class NewTextFile {
 public:
  // The file at `path` as `outputs` opens it; throws OutputFileError when
  // it cannot be opened.
  NewTextFile(const HeldOutputs& outputs, std::string path);
  // Writes what is gathered, ignoring faults, and closes.
  ~NewTextFile();
  NewTextFile(const NewTextFile&) = delete;
  NewTextFile& operator=(const NewTextFile&) = delete;

  // The gathered text, to append a line to; flush() hands it to the file.
  std::string& pending() { return pending_; }
  // Writes the gathered text once it is large; throws OutputFileError on
  // a write fault.
  void flush();
  // Writes the rest and closes; throws OutputFileError on a fault.
  void close();

 private:
  void writePending();

  std::string path_;
  fileio::FileDescriptor file_;
  std::string pending_;
};

}  // namespace qm::engine
