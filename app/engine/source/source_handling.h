// The step on a converted source by [file] binfilemodus: moved into the
// backup folder, deleted, or kept and listed; a source whose conversion
// failed stays, renamed with the error suffix. Each step takes the very file
// that was converted, only as its conversion read it: a recording that
// arrived under its name meanwhile, or that was written over in place,
// stays where it is for a later run.
#pragma once

#include <string>
#include <system_error>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/engine/source/step_record.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "platform/held_files/file_hold.h"
#include "platform/held_files/held_names.h"

namespace qm::engine {

// Source handling by [file] binfilemodus.
inline constexpr double kMoveSource = 0;
inline constexpr double kDeleteSource = 1;
inline constexpr double kKeepAndList = 2;

// The converted source as its step takes it.
struct ConvertedSource {
  const platform::FileHold& hold;
  std::string path;          // as the conversion was asked for it
  std::string extension;     // the family's extension, which the names it takes keep
  std::string originalName;  // its name when it was converted
  std::string namePart;      // the outputs' name, which a pattern-named source takes
  std::string backupName;    // the name a killed run's move was giving it in the backup folder, or empty
  bool failed = false;       // the outputs bear ".Error." names
  bool listedAlready = false;  // a person was told the done-list holds it: not listed again
};

// The backup folder with the subfolder, as the conversion opened and checked
// it (only when the source moves).
struct BackupFolder {
  std::string path;  // with a final separator
  int fd = -1;
};

// Whether the source in `record` is as its conversion read it (or as the
// run's own last step left it); else it stays for a later run, which
// `trap`'s report says of `path`.
bool unchangedSinceRead(const SourceStepRecord& record, services::Trap& trap, const std::string& path);

class SourceHandling {
 public:
  // Faults go to `trap`'s report, done-list errors to `doneListReport`; the
  // step's record is struck by the caller once the step is over.
  SourceHandling(services::ProgramContext& context, services::Trap& trap, SourceStepRecord& record,
                 donelist::DoneListErrorReport doneListReport);

  // Moves, deletes or keeps `source`; false after a step that failed, or
  // one not taken as the source could not be read, which is reported.
  bool handleSource(const ConvertedSource& source, const BackupFolder& backup);

 private:
  bool takeStep(const ConvertedSource& source, const BackupFolder& backup);
  bool moveToBackup(const ConvertedSource& source, const BackupFolder& backup, bool patternNamed);
  bool renameSource(const ConvertedSource& source, std::string& current, std::string target);
  bool listSource(const ConvertedSource& source, const platform::HeldName& held, const std::string& current,
                  bool patternNamed, const std::string& errorSuffix);
  bool sourceStepDone(const std::error_code& error, const std::string& what);
  bool stepAllowed(bool wholeLook = false);
  void leftForALaterRun(const std::string& whereItStays);
  platform::LastLook lastLook(const BackupFolder* backup = nullptr);
  std::string whereItStays() const;

  services::ProgramContext& context_;
  services::Trap& trap_;
  SourceStepRecord& record_;
  donelist::DoneListErrorReport doneListReport_;
  services::Cls_APIFile files_;
  std::string sourcePath_;
  bool sourceLeft_ = false;  // for a later run: another file came under its name, or it changed
  bool unreadable_ = false;  // left as its look could not read it
  std::string placedBack_;   // where a source that changed on its way went back
  std::string keptAt_;       // where one that no name took back stays
  bool givenBackLater_ = false;  // by the next run, through the run's record
};

}  // namespace qm::engine
