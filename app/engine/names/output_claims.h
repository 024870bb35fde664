// The output files of one conversion, held from before the converter runs
// until the entry has named them: created empty and exclusively under a target
// base that no file and no other run holds, so no output replaces a file and
// two runs never write into one. A temporary output that a run left behind
// when it was killed (one of ours that no live run holds) is removed on the
// way; a file of its name that the program did not write is left, and the
// output is written under another temporary name. Workbooks are claimed in a
// folder of the run's own inside this user's work folder of the target folder
// (platform::WorkFolder::runFolder), both used only through their checked
// descriptors. The work folder holds each workbook's name for the run
// meanwhile, where every run of the user looks: a file there under a
// workbook's name is a taken name. Where nothing lasting tells a file in the
// target folder (platform::recordHoldsIn: a memory card, a share of fixed
// modes), no hidden name is made there, so no work folder either: the run's
// folder is a run folder of the user's own (platform::makeRunFolder), and each
// workbook reaches the target folder as a copy under the visible name
// "<name>.tmp", whole and flushed, before it gets its final name. Every output
// reaches its final name by a rename from a folder only the run may write: a
// workbook from the run's folder, any other output through a hidden folder the
// run makes for it beside its final name (ClaimedFile::renameTo), whatever
// another user put in the folder; where none can be made, such an output gets
// its final name as a further name of the file instead. Every name in the
// target folder is made, looked at and given through the descriptor of that
// folder as the caller opened and checked it, never by its path again, where
// another user may have put a link meanwhile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/engine/names/output_names.h"
#include "fileio/file_descriptor.h"
#include "platform/held_files/claimed_file.h"
#include "platform/held_files/private_folder.h"
#include "platform/held_files/work_folder.h"

namespace qm::engine {

class OutputClaims {
 public:
  // Claims the first free target from `targetBase` on, numbered as a taken
  // file name is, in the open folder `folder` (the folder of `targetBase`,
  // whose descriptor is duplicated). Throws std::system_error naming the
  // output when its file cannot be made, or the work folder when it cannot
  // be used (a fault of the target folder) or the office could not reach it
  // through /proc, std::length_error when no name fits,
  // std::invalid_argument when a name lies in another folder (a "/" in an
  // extension), std::runtime_error when no free name is found. Workbooks
  // for a target folder where nothing lasting tells a file are claimed in a
  // run folder made in `ownFolder`, a folder of the user's on a file system
  // that keeps owners.
  OutputClaims(const OutputNaming& naming, int folder, const std::string& targetBase,
               const std::filesystem::path& ownFolder);
  OutputClaims(const OutputClaims&) = delete;
  OutputClaims& operator=(const OutputClaims&) = delete;
  // Lets the workbooks' names in the work folder go.
  ~OutputClaims();

  // The written names are where the outputs are held: a workbook's in the
  // run's folder.
  const OutputTarget& target() const { return target_; }
  // The run's folder the workbooks are written in; null for outputs written
  // in their final folder.
  const platform::PrivateFolder* runFolder() const { return runFolder_ ? &*runFolder_ : nullptr; }
  // Holds the workbooks now under their written names in the run's folder,
  // which the office may have stored anew (ClaimedFile::follow).
  void follow();
  // Output `index` as held under its written name.
  platform::ClaimedFile& file(std::size_t index);
  // Gives every output, the held file, its final name, or its ".Error." name
  // where `failed` says so (a workbook in a run folder of the user's first
  // copied to the target folder, the copy held from then on), all of one
  // number: the claim's, or where a name of it is taken by then, the next at
  // which none is (numbered as the claim is). Never replaces a file; flushed
  // to the disk (ClaimedFile::renameTo). `named` gets the names given, in
  // order of the outputs; the first error ends it, the outputs after keeping
  // their written names. Only a file that takes a name between its look and
  // its rename gives the outputs after it a later number.
  std::error_code name(const std::vector<bool>& failed, std::vector<std::string>& named);
  // Removes the name `path` of output `index` only while it names that
  // output (ClaimedFile::removeName).
  std::error_code removeName(std::size_t index, const std::string& path) const;
  // Removes the files still under the names the converter wrote them, and
  // lets them and the workbooks' names go.
  void discard();

 private:
  // How the names of a candidate target stand: free; free but for a
  // temporary name a file the program did not write takes; taken.
  enum class Names { Free, WrittenTaken, Taken };
  Names namesOf(const OutputTarget& candidate) const;
  // Whether the name of `path` in the folder names anything, a link too.
  bool taken(const std::string& path) const;
  // True when every output of the target is held; false when a name is taken.
  bool claim(const OutputTarget& target);
  // For workbooks: opens the work folder of the target's folder and the
  // run's folder in it; where nothing lasting tells a file there, a run
  // folder in `ownFolder` in their place.
  void openRunFolder(const OutputTarget& target, const std::filesystem::path& ownFolder);
  // Where the run's folder lies outside the target folder: each workbook
  // copied into a new file claimed under a visible temporary name beside
  // its final name, flushed; the copies are the outputs from then on. The
  // first error ends it, the copies made removed again.
  std::error_code copyIntoTargetFolder();
  // Makes the folder that outputs written in the target folder pass through
  // on their way to their final names: only then, so that a run killed
  // while it writes leaves none.
  void openPassage();
  std::error_code rename(std::size_t index, const std::string& to);
  // Holds the workbook's name in the work folder, where there is one, then
  // claims the workbook under it in the run's folder.
  std::optional<platform::ClaimedFile> claimWorkbook(const OutputFile& file, std::error_code& error);
  void releaseWorkbookNames();

  const OutputNaming naming_;
  const fileio::FileDescriptor folder_;  // of the target base
  const std::string targetBase_;
  unsigned number_ = 0;  // of the claimed target
  OutputTarget target_;
  std::optional<platform::WorkFolder> workFolder_;     // outlives the run's folder and the names in it
  std::optional<platform::PrivateFolder> runFolder_;  // outlives the claims in it
  std::optional<platform::PrivateFolder> passage_;    // the same, for outputs written in the target folder
  std::vector<platform::ClaimedFile> workbookNames_;  // held in the work folder
  std::vector<platform::ClaimedFile> files_;
  bool copied_ = false;  // the workbooks are held as their copies in the target folder
};

}  // namespace qm::engine
