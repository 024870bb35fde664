#include "platform/held_files/held_names.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/passing_folder.h"
#include "platform/held_files/random_name.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr unsigned kNameAttempts = 100;
// A held file on its way out, and a copy before it has its name.
constexpr char kLeavingPrefix[] = ".qm-leaving-";
constexpr char kCopyPrefix[] = ".qm-copy-";
// A copy's visible name before it has its own, where no hidden one is made:
// "<name>.tmp", numbered "<name>.1.tmp" where taken, as an output's.
constexpr char kTemporaryExtension[] = ".tmp";

std::error_code lastError() { return {errno, std::generic_category()}; }

enum class HeldNameError { AnotherFile = 1, NoSecondName, NameTaken, ChangedOnItsWay };

class HeldNameCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "held name"; }
  std::string message(int value) const override {
    switch (static_cast<HeldNameError>(value)) {
      case HeldNameError::AnotherFile:
        return "another file took the written name";
      case HeldNameError::NoSecondName:
        return "no second name can be made for the file here, and others may put a file under its name";
      case HeldNameError::NameTaken:
        return "another file took the name";
      case HeldNameError::ChangedOnItsWay:
        return "the file changed on its way";
    }
    return "held name error " + std::to_string(value);
  }
};

const std::error_category& heldNameCategory() {
  static const HeldNameCategory category;
  return category;
}

// The system's reasons a folder of the run's own could not be made beside a
// file, said of that folder.
class PassingFolderCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "passing folder"; }
  std::string message(int value) const override {
    return "the file's own folder takes no folder of the run's: " +
           (value == EEXIST ? std::string("every name tried was taken") : std::generic_category().message(value));
  }
};

const std::error_category& passingFolderCategory() {
  static const PassingFolderCategory category;
  return category;
}

// Why `name` does not name the held file.
std::error_code notHeld(int folder, const std::string& name) {
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  return namesAnotherFile();
}

// Whether the system lets this user take a name of the file open as `fd` in
// the open folder `folder`: in a folder with the sticky bit only the file's
// owner, the folder's and root may.
bool mayTakeName(int folder, int fd) {
  struct stat folderStatus {};
  struct stat fileStatus {};
  if (::fstat(folder, &folderStatus) != 0 || ::fstat(fd, &fileStatus) != 0) return true;
  const uid_t user = ::geteuid();
  return (folderStatus.st_mode & S_ISVTX) == 0 || user == 0 || fileStatus.st_uid == user ||
         folderStatus.st_uid == user;
}

// Whether linkHeld failed because no second name of the file can be made
// here, rather than because the name cannot be had.
bool noLinkHere(const std::error_code& error) {
  // EPERM: a file of another user that this user may not write
  // (fs.protected_hardlinks); ENOENT, EACCES: no /proc to reach the file by.
  // ENOTSUP is EOPNOTSUPP on Linux.
  return error == std::errc::operation_not_permitted || error == std::errc::no_such_file_or_directory ||
         error == std::errc::permission_denied || error == std::errc::too_many_links ||
         error == std::errc::operation_not_supported;
}

// Removes the name where it still names the held file, by a plain removal:
// where nothing lasting tells a leaving name again after a kill. The look
// comes first, as it may read the whole file (a card, a share): the name is
// checked after it, so that only the removal itself stands between the
// check and the call, and a file renamed over the name meanwhile stays.
std::error_code removeNamed(const HeldName& from, const LastLook& look) {
  if (look.unchanged && !look.unchanged()) return changedOnItsWay();
  if (!namesFile(from.folder, from.name, from.fd)) return notHeld(from.folder, from.name);
  return ::unlinkat(from.folder, from.name.c_str(), 0) == 0 ? std::error_code() : lastError();
}

// Where a file that changed on its way was set aside: `name` in the open
// folder `folder`, and whether the run's record lists it to go back.
struct SetAside {
  int folder;
  std::string name;
  bool givenBackLater;
};

// A held file set aside that changed on its way goes back, by `place`, to
// `name`, or where that is taken to the free name `look` finds; whether it
// got one. Where none takes it, it stays `aside`, which `look` is told.
bool putBack(const std::string& name, int folder, const LastLook& look,
             const std::function<std::error_code(const std::string& path)>& place, const SetAside& aside) {
  const bool back = look.placeBack ? look.placeBack(folder, name, place).has_value() : !place(name);
  if (!back && look.keptAt) look.keptAt(aside.folder, aside.name, aside.givenBackLater);
  return back;
}

// The look once the source's name went by a removal in a move by a further
// name (`moved` is the held file itself), which a rewrite could meet: the
// file is looked at once more through the hold, and one that changed gets a
// name in the source's folder again (as putBack finds one) and leaves `to`.
// Where no name takes it back it stays at `to`: `keptAtTo`.
std::error_code lookAfterRemoval(const HeldName& from, int toFolder, const std::string& to, int moved,
                                 const LastLook& look, bool& keptAtTo) {
  if (moved != from.fd || !look.unchangedRenamed || look.unchangedRenamed()) return {};
  keptAtTo = !putBack(
      from.name, from.folder, look,
      [&](const std::string& path) { return linkHeld(moved, from.folder, std::filesystem::path(path).filename()); },
      {toFolder, to, false});
  return changedOnItsWay();
}

// The last step of a move, once the file open as `moved` has the name `to`:
// the held file's old name goes, only once the new one is on the disk and
// only while it names the moved file. The source passes through a folder of
// the run's own, where it is kept until `to` is looked at once more: taken
// meanwhile, the source gets its name back. A source name that no longer
// names the held file (another file arrived there, or none) is not the held
// file's to take: the move is done all the same. A held file that changed
// once its source name went (lookAfterRemoval) and that no name takes back
// stays at `to`: `keptAtTo`.
std::error_code leaveSource(const HeldName& from, int toFolder, const std::string& to, int moved,
                            const LastLook& look, bool& keptAtTo) {
  if (!fileio::syncFile(toFolder)) return lastError();
  if (!namesFile(toFolder, to, moved)) return nameTaken();
  std::error_code error;
  // Where a record would not find a folder of the run's own after a kill
  // (none is kept, or the file system counts its entries afresh per mount,
  // as FUSE drivers do, which also keep a removed file that is still open
  // until it closes), the source's name goes as any held name does.
  const bool held = recordHoldsIn(from.folder);
  std::optional<PassingFolder> passing = held ? PassingFolder::makeIn(from.folder, error) : std::nullopt;
  // A record that could not take the folder's line leaves the plain step.
  if (held && !passing && recordHoldsIn(from.folder)) return error;
  error = passing ? passing->take(from) : std::make_error_code(std::errc::no_lock_available);
  if (error == std::errc::no_lock_available) {
    error = removeHeld(from, look);
    if (error == namesAnotherFile() || error == std::errc::no_such_file_or_directory) return {};
    if (error) return error;
    if ((error = lookAfterRemoval(from, toFolder, to, moved, look, keptAtTo))) return error;
    return namesFile(toFolder, to, moved) ? std::error_code() : nameTaken();
  }
  if (error == namesAnotherFile() || error == std::errc::no_such_file_or_directory) return {};
  if (error) return error;
  if (look.unchangedRenamed && !look.unchangedRenamed()) {
    putBack(
        from.name, from.folder, look,
        [&](const std::string& path) { return passing->giveBack(std::filesystem::path(path).filename()); },
        {from.folder, passing->whereTaken(), true});
    return changedOnItsWay();
  }
  if (!namesFile(toFolder, to, moved)) {
    passing->giveBack();
    return nameTaken();
  }
  if ((error = passing->remove())) {
    passing->giveBack();
    return error;
  }
  if ((error = lookAfterRemoval(from, toFolder, to, moved, look, keptAtTo))) return error;
  return namesFile(toFolder, to, moved) ? std::error_code() : nameTaken();
}

// The visible temporary name of a copy on its way to `to` in the open
// folder `folder`, its stem cut at a character boundary where the folder
// takes no longer name.
std::string temporaryName(int folder, const std::string& to, unsigned number) {
  const std::string suffix = (number == 0 ? std::string() : "." + std::to_string(number)) + kTemporaryExtension;
  const std::size_t limit = fileio::nameLengthLimit(folder);
  std::size_t keep = std::min(to.size(), limit > suffix.size() ? limit - suffix.size() : 0);
  while (keep > 0 && keep < to.size() && (static_cast<unsigned char>(to[keep]) & 0xC0) == 0x80) --keep;
  return to.substr(0, keep) + suffix;
}

// Whether the file open as `fd` still has the change time and size it had
// as `before`: a rewrite in place moves the change time, whatever it does to
// the modification time.
bool unchangedSince(int fd, const struct stat& before) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_size == before.st_size && now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

// Moves the held file by a copy of it, made as a file held from the start
// in the folder `toFolder`: nameless where the file system makes nameless
// files, else under a hidden name only the copy is reached by. Whatever
// names it on the way (another program may rename a name it can write,
// and put a file of its own in its place), the copy is the file written,
// flushed, named `to`, and checked before the source goes (not at all
// without `leave`).
std::error_code moveByCopy(const HeldName& from, int content, int toFolder, const std::string& to, bool leave,
                           const LastLook& look) {
  std::error_code error;
  for (const bool nameless : {true, false}) {
    std::string written;  // the copy's name before it has `to`
    // Unreadable by others until it has the source's permissions.
    // Where no record would find a hidden copy after a kill, the copy is
    // written under a visible temporary name: a kill leaves at most that,
    // never a cut file under `to`.
    const bool visible = !nameless && !recordHoldsIn(toFolder);
    const fileio::FileDescriptor copy =
        nameless  ? fileio::FileDescriptor(::openat(toFolder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600))
        : visible ? createVisibleCopy(toFolder, to, written)
                  : createRecordedFile(toFolder, kCopyPrefix, 0600, written);
    if (!copy.valid() && nameless && (errno == EISDIR || errno == EOPNOTSUPP)) continue;
    if (!copy.valid()) return lastError();
    struct stat before {};
    if (::fstat(content, &before) != 0) return lastError();
    error = copyContent(content, copy.get());
    // A source written over while it was copied may leave a copy of neither
    // recording: it is not named, and the source stays. So does one written
    // over before, which the copy tells where the step knows the bytes.
    if (!error && leave && (!unchangedSince(content, before) || (look.holdsThem && !look.holdsThem(copy.get())))) {
      error = changedOnItsWay();
    }
    if (!error) {
      error = nameless  ? linkHeld(copy.get(), toFolder, to)
              : visible ? renameArriving({toFolder, written, copy.get()}, toFolder, to)
                        : renameHeld({toFolder, written, copy.get()}, toFolder, to);
      if (!nameless && !visible && !error) recordStruck(toFolder, written, identityOf(copy.get()));
      // A nameless file that cannot be linked (no /proc) goes as it closes.
      if (nameless && noLinkHere(error)) continue;
      if (!error && !leave) return fileio::syncFile(toFolder) ? std::error_code() : lastError();
      if (!error) {
        bool keptAtTo = false;  // never: the copy is not the held file
        error = leaveSource(from, toFolder, to, copy.get(), look, keptAtTo);
        // A source that lost its name on its way out keeps its copy; one
        // that changed on its way has none.
        if (!error || (error != changedOnItsWay() && !namesFile(from.folder, from.name, from.fd))) return error;
      }
    }
    // The copy's names may by now be names another program chose: its bytes
    // go first, through the descriptor, then the names it still bears.
    [[maybe_unused]] const bool emptied = ::ftruncate(copy.get(), 0) == 0;
    if (!written.empty()) removeHeld({toFolder, written, copy.get()});
    removeHeld({toFolder, to, copy.get()});
    return error;
  }
  return error;
}

// The plain rename of `from`, checked after: a file caught in the held
// file's place (renamed over `from` just before, as its owner could have
// done by hand) goes back to its name, never replacing a file; with a
// look, to the free one the look finds, the step then ending as one whose
// file changed on its way.
std::error_code renameCheckedAfter(const HeldName& from, int toFolder, const std::string& to,
                                   const LastLook& look = {}) {
  if (const auto error = renameNoReplaceAt(from.folder, from.name, toFolder, to)) return error;
  if (namesFile(toFolder, to, from.fd)) return {};
  putBack(
      from.name, from.folder, look,
      [&](const std::string& path) {
        return renameNoReplaceAt(toFolder, to, from.folder, std::filesystem::path(path).filename());
      },
      {toFolder, to, false});
  return look.placeBack ? changedOnItsWay() : namesAnotherFile();
}

// The plain rename of `from` while it names the held file, checked after
// too: where the file system keeps no owners (cards), anybody who may write
// the folder may rename a file over the name in between.
std::error_code renameChecked(const HeldName& from, int toFolder, const std::string& to, const LastLook& look = {}) {
  if (!namesFile(from.folder, from.name, from.fd)) return notHeld(from.folder, from.name);
  return renameCheckedAfter(from, toFolder, to, look);
}

// renameHeld where no second name of the file can be made: a plain rename
// where nobody else can put a file under the name, else through a folder of
// the run's own, which a record finds again after a kill. Where none would,
// the plain rename, checked after.
std::error_code renameWithoutLink(const HeldName& from, int toFolder, const std::string& to, const LastLook& look) {
  if (onlyThisUserNames(from.folder, from.fd)) return renameChecked(from, toFolder, to, look);
  std::error_code error;
  if (recordHoldsIn(from.folder)) {
    auto passing = PassingFolder::makeIn(from.folder, error);
    if (!passing && recordHoldsIn(from.folder)) return error;
    error = passing ? passing->take(from) : std::make_error_code(std::errc::no_lock_available);
    if (!error) return passing->renameOut(toFolder, to);
    // A record that could not take the file's line leaves the plain step.
    if (error != std::errc::no_lock_available) return error;
  }
  return renameCheckedAfter(from, toFolder, to, look);
}

// The held file placed at `to` from the hold, its other names as they are.
std::error_code placeFromHold(const HeldName& from, int content, int toFolder, const std::string& to) {
  const auto linked = linkHeld(from.fd, toFolder, to);
  if (linked == std::errc::file_exists) return linked;
  if (linked) return moveByCopy(from, content, toFolder, to, false, {});
  return fileio::syncFile(toFolder) ? std::error_code() : lastError();
}

// renameHeld before its look at the file renamed: `look` serves only a
// file caught in the held file's place.
std::error_code renameOnly(const HeldName& from, int toFolder, const std::string& to, const LastLook& look = {}) {
  if (!namesFile(from.folder, from.name, from.fd)) return notHeld(from.folder, from.name);
  // A second name the system would let this user give but never take away
  // again would outlast the refused step.
  if (!mayTakeName(from.folder, from.fd)) return std::make_error_code(std::errc::operation_not_permitted);
  const auto linked = linkHeld(from.fd, toFolder, to);
  if (linked) return noLinkHere(linked) ? renameWithoutLink(from, toFolder, to, look) : linked;
  const auto removed = removeHeld(from);
  if (!removed || removed == namesAnotherFile() || removed == std::errc::no_such_file_or_directory) return {};
  // The old name stays: the new one goes again, so the file is as it was.
  removeHeld({toFolder, to, from.fd});
  return removed;
}

}  // namespace

std::string visibleTemporaryName(int folder, const std::string& to, unsigned number) {
  return temporaryName(folder, to, number);
}

fileio::FileDescriptor createVisibleCopy(int folder, const std::string& to, std::string& written, bool asFolder) {
  for (unsigned number = 0; number < kNameAttempts; ++number) {
    written = temporaryName(folder, to, number);
    if (asFolder && ::mkdirat(folder, written.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    fileio::FileDescriptor copy(
        asFolder ? ::openat(folder, written.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                 : ::openat(folder, written.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.valid() || errno != EEXIST) return copy;
  }
  return fileio::FileDescriptor(-1);
}

std::error_code namesAnotherFile() { return {static_cast<int>(HeldNameError::AnotherFile), heldNameCategory()}; }

std::error_code noSecondName() { return {static_cast<int>(HeldNameError::NoSecondName), heldNameCategory()}; }

std::error_code nameTaken() { return {static_cast<int>(HeldNameError::NameTaken), heldNameCategory()}; }

std::error_code changedOnItsWay() { return {static_cast<int>(HeldNameError::ChangedOnItsWay), heldNameCategory()}; }

std::error_code noPassingFolder(int error) { return {error, passingFolderCategory()}; }

bool isNoPassingFolder(const std::error_code& error) { return error.category() == passingFolderCategory(); }

std::error_code whyNotNamed(const HeldName& held) {
  if (namesFile(held.folder, held.name, held.fd)) return {};
  struct stat named {};
  if (::fstatat(held.folder, held.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 || errno == ENOENT) {
    return namesAnotherFile();
  }
  return lastError();
}

bool namesAnEntry(int folder, const std::string& name) {
  struct stat named {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
}

bool onlyThisUserNames(int folder, int fd) {
  struct stat folderStatus {};
  struct stat fileStatus {};
  if (::fstat(folder, &folderStatus) != 0 || ::fstat(fd, &fileStatus) != 0) return false;
  const uid_t user = ::geteuid();
  if (folderStatus.st_uid == user && (folderStatus.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  // With the sticky bit only the file's owner, the folder's and root may
  // rename or remove an entry.
  if ((folderStatus.st_mode & S_ISVTX) != 0 && fileStatus.st_uid == user &&
      (folderStatus.st_uid == user || folderStatus.st_uid == 0)) {
    return true;
  }
  // A file system that keeps no owners and modes tells no users apart:
  // whoever may put a file under the name may as well take the file by hand.
  return !offersOf(folder).ownersAndModes;
}

std::error_code renameUnshared(const HeldName& from, int toFolder, const std::string& to) {
  if (!onlyThisUserNames(from.folder, from.fd)) return noSecondName();
  return renameChecked(from, toFolder, to);
}

std::error_code linkHeld(int fd, int toFolder, const std::string& to) {
  if (::linkat(AT_FDCWD, ownDescriptorPath(fd).c_str(), toFolder, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return lastError();
}

std::error_code renameArriving(const HeldName& from, int toFolder, const std::string& to) {
  const std::error_code renamed = renameChecked(from, toFolder, to);
  if (renamed != namesAnotherFile() && renamed != std::errc::no_such_file_or_directory) return renamed;
  // Another program took `from` from the held file: `to` can only be a
  // further name of it, beside the name that program chose.
  const std::error_code linked = linkHeld(from.fd, toFolder, to);
  return linked && noLinkHere(linked) ? renamed : linked;
}

std::error_code renameHeld(const HeldName& from, int toFolder, const std::string& to, const LastLook& look) {
  const auto error = renameOnly(from, toFolder, to, look);
  if (error || !look.unchangedRenamed || look.unchangedRenamed()) return error;
  // Changed on its way: it leaves `to` again, never replacing a file.
  const HeldName renamed{toFolder, to, from.fd};
  putBack(
      from.name, from.folder, look,
      [&](const std::string& path) { return renameOnly(renamed, from.folder, std::filesystem::path(path).filename()); },
      {toFolder, to, false});
  return changedOnItsWay();
}

std::error_code removeHeld(const HeldName& from, const LastLook& look) {
  struct stat held {};
  if (::fstat(from.fd, &held) != 0) return lastError();
  if (!namesFile(from.folder, from.name, from.fd)) return notHeld(from.folder, from.name);
  const EntryIdentity identity = identityOf(from.fd);
  std::string leaving;
  std::error_code renamed = std::make_error_code(std::errc::file_exists);
  for (unsigned attempt = 0; attempt < kNameAttempts && renamed == std::errc::file_exists; ++attempt) {
    leaving = randomName(kLeavingPrefix);
    // A leaving name no record would find after a kill stays for good:
    // there the name goes as it is, looked at just before. A file given a
    // look is one to keep should it change: listed to go back, never to go,
    // so that no line of the record ever removes it.
    const bool listed =
        recordHoldsIn(from.folder) &&
        (look.unchangedRenamed ? recordReturning(from.folder, leaving, identity, from.folder, from.name)
                               : recordMade(RecordedEntry::Kind::File, from.folder, leaving, identity));
    if (!listed) return removeNamed(from, look);
    renamed = renameNoReplaceAt(from.folder, from.name, from.folder, leaving);
    if (renamed) recordStruck(from.folder, leaving, identity);
  }
  // A file renamed over the name inside a rename made of a link and an
  // unlink (NTFS) stays under it: the held file's name is no longer its own.
  if (renamed == std::errc::no_such_file_or_directory) return notHeld(from.folder, from.name);
  if (renamed) return renamed;
  // Looked at as the file was before the step: some drivers (NTFS) show a
  // file that passed through a link and an unlink as deleted through a
  // descriptor opened before.
  struct stat named {};
  if (::fstatat(from.folder, leaving.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named)) {
    if (look.unchangedRenamed && !look.unchangedRenamed()) {
      const bool back = putBack(
          from.name, from.folder, look,
          [&](const std::string& path) {
            return renameNoReplaceAt(from.folder, leaving, from.folder, std::filesystem::path(path).filename());
          },
          {from.folder, leaving, true});
      if (back) recordStruck(from.folder, leaving, identity);
      return changedOnItsWay();
    }
    if (::unlinkat(from.folder, leaving.c_str(), 0) != 0) return lastError();
    recordStruck(from.folder, leaving, identity);
    recordStruck(from.folder, from.name, identity);
    return {};
  }
  // Another file was put under the name between the look and the rename.
  // Linux removes a name whatever file it names, so the name passes to a
  // name of its own first; a file caught there gets its name back, never
  // replacing one, as the only way not to remove another's file. When its
  // name is taken again meanwhile, it stays under the passing name, which
  // the run's record gives back later.
  const auto caught = identityAt(from.folder, leaving);
  if (caught) recordReturning(from.folder, leaving, *caught, from.folder, from.name);
  recordStruck(from.folder, leaving, identity);
  if (!renameNoReplaceAt(from.folder, leaving, from.folder, from.name) && caught) {
    recordStruck(from.folder, leaving, *caught);
  }
  return namesAnotherFile();
}

std::error_code moveHeld(const HeldName& from, int content, int toFolder, const std::string& to,
                         const std::function<void()>& linked, const LastLook& look) {
  if (!namesFile(from.folder, from.name, from.fd)) return placeFromHold(from, content, toFolder, to);
  const auto link = linkHeld(from.fd, toFolder, to);
  if (!link) {
    if (linked) linked();
    bool keptAtTo = false;
    const auto error = leaveSource(from, toFolder, to, from.fd, look, keptAtTo);
    // The source as it was: the second name goes again (a name taken from it
    // meanwhile is not its own), as it does from one that changed on its
    // way, unless that name is the only one left to it.
    if ((error == changedOnItsWay() && !keptAtTo) || (error && namesFile(from.folder, from.name, from.fd))) {
      removeHeld({toFolder, to, from.fd});
    }
    return error;
  }
  // Another file system, or a file that cannot have a second name here.
  if (link != std::errc::cross_device_link && !noLinkHere(link)) return link;
  // A file system without links still moves a file within itself by a rename.
  if (link != std::errc::cross_device_link && !offersOf(toFolder).hardLinks) {
    const auto renamed = renameHeld(from, toFolder, to, look);
    if (renamed) return renamed;
    return fileio::syncFile(toFolder) ? std::error_code() : lastError();
  }
  return moveByCopy(from, content, toFolder, to, true, look);
}

}  // namespace qm::platform
