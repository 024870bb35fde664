#include "app/engine/source/source_handling.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "app/engine/frame/message_loop.h"
#include "app/engine/names/fitted_name.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_values.h"
#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/held_names.h"

namespace qm::engine {
namespace {

using services::Cls_APIFile;

constexpr char kLineEnd[] = "\r\n";
constexpr char kDoneListSeparator[] = "    ";
constexpr char kSeparator = '/';

// The folder part of a path with its final "/"; empty for a bare name.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind(kSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether a killed run's move left the source in the backup folder under
// `name` already, as the very file or a whole copy of it: only the
// source's name is left to go. The copy is told by the bytes of `content`,
// the source open for reading (the held name's descriptor reads nothing),
// and, where the file system keeps owners, by its owner: a file of the same
// bytes that another account put there is not the run's copy, and the
// source must not go for it (that account may delete it at will).
bool alreadyInBackup(const platform::HeldName& source, int content, int backup, const std::string& name) {
  if (name.empty()) return false;
  if (platform::namesFile(backup, name, source.fd)) return true;
  const fileio::FileDescriptor copy(::openat(backup, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!copy.valid() || ::fstat(copy.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (status.st_uid != ::geteuid() && platform::offersOf(backup).ownersAndModes) return false;
  return fileio::sameContent(copy.get(), content);
}

constexpr char kStaysForALaterRun[] = "it stays for a later run";

// Says of a source that its look found written over during its conversion,
// or unreadable (`record`'s read error: then no step is taken on it either,
// and the run counts as failed), that it stays as `whereItStays` says (where
// it was: kStaysForALaterRun).
void sayLeft(const SourceStepRecord& record, services::Trap& trap, const std::string& path,
             const std::string& whereItStays) {
  if (record.readError()) {
    trap.fault("the source " + path + " cannot be read, " + whereItStays, record.readError());
    return;
  }
  trap.fault("the source " + path + " changed during its conversion: " + whereItStays);
}

}  // namespace

bool unchangedSinceRead(const SourceStepRecord& record, services::Trap& trap, const std::string& path) {
  if (record.unchanged()) return true;
  sayLeft(record, trap, path, kStaysForALaterRun);
  return false;
}

SourceHandling::SourceHandling(services::ProgramContext& context, services::Trap& trap, SourceStepRecord& record,
                               donelist::DoneListErrorReport doneListReport)
    : context_(context), trap_(trap), record_(record), doneListReport_(std::move(doneListReport)), files_(context) {}

bool SourceHandling::handleSource(const ConvertedSource& source, const BackupFolder& backup) {
  const bool handled = takeStep(source, backup);
  // A source that could not be read was left for a later run, but not as a step done.
  return handled && !unreadable_;
}

bool SourceHandling::takeStep(const ConvertedSource& source, const BackupFolder& backup) {
  if (context_.startup.DEBUG) return true;
  const auto& options = context_.options;
  const double mode = options.binfilemodus;
  if (mode != kMoveSource && mode != kDeleteSource && mode != kKeepAndList) return true;
  sourcePath_ = source.path;
  const bool failed = source.failed;
  const std::string errorSuffix = failed ? ".Error." + source.extension : std::string();
  const bool patternNamed = options.targetname == 1 && services::optionNumber(options.sourcenamesametarget) == 1;
  const platform::HeldName held = source.hold.heldName(Cls_APIFile::GetFileName(sourcePath_));

  if (mode == kMoveSource && !failed) return moveToBackup(source, backup, patternNamed);
  if (mode == kDeleteSource && !failed) {
    if (!stepAllowed()) return true;
    showStatus(context_, services::fkt_translatemsg(context_, "deletefile"));
    return sourceStepDone(platform::removeHeld(held, lastLook()), "the source " + sourcePath_ + " cannot be deleted");
  }

  // The names it takes come from the one it had when it was converted.
  std::string current = sourcePath_;
  const std::string original = folderOf(sourcePath_) + source.originalName;
  if (failed) {
    const std::string stem = Cls_APIFile::GetFileNoExtension(original);
    if (!renameSource(source, current, fittedName(stem, original.substr(stem.size()) + errorSuffix))) return false;
  }
  if (patternNamed &&
      !renameSource(source, current,
                    fittedName(folderOf(sourcePath_) + source.namePart, "." + source.extension + errorSuffix))) {
    return false;
  }
  if (mode != kKeepAndList || source.listedAlready || !stepAllowed()) return true;
  return listSource(source, held, current, patternNamed, errorSuffix);
}

// Lists the kept source, which bears the name `current` (`patternNamed`: its
// pattern name), in the done-list. The list names files by name alone: a
// name that names another file than the one converted would keep that newer
// one from every later run. So the names are looked at once the list is
// locked and the recording read, right before the line.
bool SourceHandling::listSource(const ConvertedSource& source, const platform::HeldName& held,
                                const std::string& current, bool patternNamed, const std::string& errorSuffix) {
  const std::string currentName = Cls_APIFile::GetFileName(current);
  // Both names the kept source may bear; the one it bears now as it is on disk.
  const std::string converted = patternNamed ? source.originalName + errorSuffix : currentName;
  const std::string kept = patternNamed ? currentName : source.namePart + "." + source.extension + errorSuffix;
  // A pattern-named source has left the name it was converted under: a file
  // there now is a newer recording. The line then names the kept source alone.
  const auto newerUnderItsName = [&] {
    return patternNamed && currentName != source.originalName &&
           platform::namesAnEntry(held.folder, source.originalName);
  };
  std::error_code named;
  bool newerLeft = false;
  // Looked at, bytes and all, once the list is locked: a recording written
  // over since its read is not listed.
  const auto line = [&]() -> std::optional<std::string> {
    if (!stepAllowed(true)) return std::nullopt;
    if ((named = platform::whyNotNamed({held.folder, currentName, held.fd}))) return std::nullopt;
    newerLeft = newerUnderItsName();
    return (newerLeft ? kept : converted + kDoneListSeparator + kept) + kLineEnd;
  };
  if (!donelist::fkt_AddToFile(donelist::doneListPath(context_.program.folder), line, doneListReport_)) return false;
  if (named) return sourceStepDone(named, "the source " + current + " cannot be looked at");
  if (sourceLeft_) return true;
  if (newerLeft) return sourceStepDone(platform::namesAnotherFile(), {});
  const bool replaced = !platform::namesFile(held.folder, currentName, held.fd);
  if (replaced || newerUnderItsName()) {
    trap_.fault("the source " + (replaced ? current : sourcePath_) +
                " was replaced while it was listed: the newer file under its name is listed too");
  }
  return true;
}

// Moves the converted recording into the backup folder under the first
// free name, from the hold when a newer file came under its name (which
// stays). A name another file takes from it on the way is a fault of the
// backup folder: before the source has gone, the source stays as it was;
// after, the recording goes on to the next free name.
bool SourceHandling::moveToBackup(const ConvertedSource& source, const BackupFolder& backup, bool patternNamed) {
  if (!stepAllowed()) return true;
  showStatus(context_, services::fkt_translatemsg(context_, "movefile"));
  const platform::HeldName held = source.hold.heldName(Cls_APIFile::GetFileName(sourcePath_));
  const std::string target =
      patternNamed ? fittedName(backup.path + source.namePart, "." + source.extension, fileio::nameLengthLimit(backup.fd))
                   : backup.path + source.originalName;
  const auto named = [&] { return platform::namesFile(held.folder, held.name, held.fd); };
  // The very file under its backup name already (a killed run's further
  // name): only the source's name is left to go.
  if (alreadyInBackup(held, source.hold.fd(), backup.fd, source.backupName) ||
      platform::namesFile(backup.fd, Cls_APIFile::GetFileName(target), held.fd)) {
    return sourceStepDone(platform::removeHeld(held, lastLook()), "the source " + sourcePath_ + " cannot be deleted");
  }
  if (!sourceStepDone(platform::whyNotNamed(held), "the source " + sourcePath_ + " cannot be looked at")) return false;
  std::string tried;
  std::optional<std::string> taken;  // from the recording once the source had gone
  const auto moved = files_.MoveFile(backup.fd, target, [&](const std::string& to) {
    tried = to;
    record_.writeBackupName(Cls_APIFile::GetFileName(to));
    // The further name moves the source's change time: the step keeps it as the run left it.
    const auto result = platform::moveHeld(held, source.hold.fd(), backup.fd, Cls_APIFile::GetFileName(to),
                                           [&] { record_.touched(); }, lastLook(&backup));
    if (result != platform::nameTaken() || named()) return result;
    taken = to;
    return std::make_error_code(std::errc::file_exists);
  });
  // The recording has left its name: a file under it now is a newer one
  // that arrived during the move.
  if (moved && platform::namesAnEntry(held.folder, held.name)) sourceStepDone(platform::namesAnotherFile(), {});
  if (moved && taken) {
    trap_.fault("another file took the name " + *taken + " in the backup folder " + backup.path + ": the source " +
                sourcePath_ + " is there as " + *moved);
    return false;
  }
  if (moved) return true;
  // Written over on its way: it stays for a later run, as one written over
  // before its step.
  if (files_.LastError() == platform::changedOnItsWay()) return sourceStepDone(files_.LastError(), {});
  if (files_.LastError() == platform::nameTaken()) {
    trap_.fault("the source " + sourcePath_ + " stays as it was: another file took the name " + tried +
                " in the backup folder " + backup.path);
    return false;
  }
  return sourceStepDone(files_.LastError(), "the source " + sourcePath_ + " cannot be moved to " + target);
}

// Renames the held source within its folder; `current` ends as its name.
bool SourceHandling::renameSource(const ConvertedSource& source, std::string& current, std::string target) {
  if (target == current || !stepAllowed()) return true;
  const platform::HeldName from = source.hold.heldName(Cls_APIFile::GetFileName(current));
  const std::string requested = target;
  const bool done = files_.RenameFile(from.folder, target, [&](const std::string& to) {
    return platform::renameHeld(from, from.folder, Cls_APIFile::GetFileName(to), lastLook());
  });
  if (done) {
    current = target;
    record_.renamed(Cls_APIFile::GetFileName(current));
  }
  return sourceStepDone(done ? std::error_code() : files_.LastError(),
                        "the source " + current + " cannot be renamed to " + requested);
}

// Whether a step on the source ended well: done, or refused because its
// name now names another file, which stays for a later run (one report,
// and no further step on the name). False after a failure, reported as `what`.
bool SourceHandling::sourceStepDone(const std::error_code& error, const std::string& what) {
  if (!error) return true;
  // Back under its name, or the next free one where that was taken.
  if (error == platform::changedOnItsWay()) {
    leftForALaterRun(whereItStays());
    return true;
  }
  // The source's own folder refused the step's folder, not where it was going.
  if (platform::isNoPassingFolder(error)) {
    trap_.fault("the source " + sourcePath_ + " stays as it was: its folder " + folderOf(sourcePath_) +
                    " takes no folder of the run's own for the step",
                {error.value(), std::generic_category()});
    return false;
  }
  if (error != platform::namesAnotherFile()) {
    trap_.fault(what, error);
    return false;
  }
  if (!sourceLeft_) {
    trap_.fault("the source " + sourcePath_ +
                " was replaced during its conversion: the file now under its name stays for a later run");
  }
  sourceLeft_ = true;
  return true;
}

// Where a source that changed on its way stays, in words.
std::string SourceHandling::whereItStays() const {
  if (!keptAt_.empty()) {
    return givenBackLater_ ? "it is at " + keptAt_ + " until the next run gives it back its name"
                           : "it stays as " + keptAt_ + ", as its name cannot be given back";
  }
  if (placedBack_.empty() || placedBack_ == sourcePath_) return kStaysForALaterRun;
  return kStaysForALaterRun + std::string(" as ") + placedBack_;
}

// The step's own look at the source, right at its call: written over since
// the run last looked, it goes back under its name, or the next free one.
// Where none takes it, it is told where it stays: in its own folder, or in
// `backup` where the step moves it there.
platform::LastLook SourceHandling::lastLook(const BackupFolder* backup) {
  return {[this] { return record_.unchanged(); }, [this] { return record_.setAsideUnchanged(); },
          [this](int fd) { return record_.holdsTheBytesRead(fd); },
          [this](int folder, const std::string& name, const auto& place) -> std::optional<std::string> {
            std::string target = folderOf(sourcePath_) + name;
            if (!files_.RenameFile(folder, target, place)) return std::nullopt;
            placedBack_ = target;
            return target;
          },
          [this, backup](int folder, const std::string& name, bool givenBackLater) {
            keptAt_ = (backup && folder == backup->fd ? backup->path : folderOf(sourcePath_)) + name;
            givenBackLater_ = givenBackLater;
          }};
}

// Whether a step may be taken on the source: none once it was left for a
// later run, nor on a recording written over since its read (said once).
// At a glance where the step looks at the bytes itself at its own call;
// `wholeLook` for one that takes no look of its own.
bool SourceHandling::stepAllowed(bool wholeLook) {
  if (sourceLeft_) return false;
  if (wholeLook ? record_.unchanged() : record_.unchangedAtAGlance()) return true;
  leftForALaterRun(kStaysForALaterRun);
  return false;
}

// The source is left as its last look found it, where `whereItStays` says:
// said once, and no further step is taken on it.
void SourceHandling::leftForALaterRun(const std::string& whereItStays) {
  if (sourceLeft_) return;
  sayLeft(record_, trap_, sourcePath_, whereItStays);
  unreadable_ = static_cast<bool>(record_.readError());
  sourceLeft_ = true;
}

}  // namespace qm::engine
