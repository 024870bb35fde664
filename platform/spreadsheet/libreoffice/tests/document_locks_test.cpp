/*
 * Tests how the office's document lock files are read, judged stale and removed. Each test builds
 * a ProfilesFolder whose run locks are held, free, missing, a FIFO or a link, then writes lock
 * records beside documents and checks what happens to them. lockOwner, removeStaleLock,
 * DocumentLocks::otherOffice, note and removeLeft are checked this way. Every removal case also
 * checks that a link or a renamed-away folder never leads to a file outside the intended folder.
 */
#include "platform/spreadsheet/libreoffice/document_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

// The profile the first record in the owner cases must yield; it is the same text as that record's
// last field.
constexpr char kProfile[] = "file:///tmp/quillmark-office-0/run-a1/profile";

// For "/d/book.xlsx" this gives "/d/.~lock.book.xlsx#", the name the office gives its lock beside
// a document.
fs::path lockOf(const fs::path& document) {
  return document.parent_path() / (".~lock." + document.filename().string() + "#");
}

// A whole record as the office writes it: the first field is empty, so the owner's user comes from
// the second field, "root", and the record ends in ";" and a newline.
std::string lockRecord(const std::string& profile) { return ",root,host,15.12.2026 11:42," + profile + ";\n"; }

// symlink_status does not follow a link, so a dangling link, a FIFO or a folder in the lock's
// place still counts as present.
bool present(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

// Turns an owner into one string so that a single EXPECT_EQ compares all three fields and prints
// them when they differ.
std::string describe(const std::optional<LockOwner>& owner) {
  return owner ? owner->user + " since " + owner->since + " on " + owner->profile : "none";
}

// A profiles folder as the office profiles lay it out: run "run-Ended1" has
// ended (its run lock free), "run-Gone01" has left no run lock, the runs
// "run-Live01" and "run-Ours01" live (the test holds their run locks), and
// "run-Fifo01" has a FIFO in its run lock's place, "run-Link01" a link to
// the free run lock of "run-Ended1".
class ProfilesFolder {
 public:
  // The ofstream temporary creates an empty file and closes it at once, so run-Ended1's run lock
  // exists but nobody holds it.
  explicit ProfilesFolder(const testsupport::TempDir& dir) : folder_(dir / "quillmark-office-0") {
    fs::create_directory(folder_);
    std::ofstream(folder_ / "run-Ended1.lock");
    // Throwing here fails the test before any case runs on a folder that lacks the FIFO.
    if (::mkfifo((folder_ / "run-Fifo01.lock").c_str(), 0600) != 0) throw std::runtime_error("no FIFO");
    // The link points at a run lock that is free, so only refusing links keeps "run-Link01" from
    // counting as ended.
    fs::create_symlink(folder_ / "run-Ended1.lock", folder_ / "run-Link01.lock");
    hold("run-Live01");
    hold("run-Ours01");
  }

  const fs::path& path() const { return folder_; }
  // A run's profile as the office writes it into a lock file.
  std::string profileUrl(const std::string& run) const { return "file://" + folder_.string() + "/" + run + "/profile"; }
  // Whether the test could take a run lock now.
  bool free(const std::string& run) const {
    // The lock is taken without waiting, so a run lock that the test itself holds or that cannot
    // be opened reports false rather than blocking.
    const fileio::FileDescriptor lock(::open((folder_ / (run + ".lock")).c_str(), O_RDONLY | O_CLOEXEC));
    return lock.valid() && fileio::lockFile(lock.get(), fileio::LockKind::Exclusive, false);
  }

 private:
  // The descriptor stays in held_, so the exclusive lock lasts as long as this ProfilesFolder; a
  // failed lock throws rather than leaving the run looking ended.
  void hold(const std::string& run) {
    const fs::path lockFile = folder_ / (run + ".lock");
    std::ofstream(lockFile).flush();
    held_.emplace_back(std::make_unique<fileio::FileDescriptor>(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC)));
    if (!fileio::lockFile(held_.back()->get(), fileio::LockKind::Exclusive, false)) throw std::runtime_error("no lock");
  }

  fs::path folder_;
  // The descriptors that keep "run-Live01" and "run-Ours01" locked.
  std::vector<std::unique_ptr<fileio::FileDescriptor>> held_;
};

// Fields are split at commas, a backslash keeps a comma or semicolon inside a field, and a record
// counts only with exactly five fields ended by ";". A first field, when not empty, is the user
// shown; otherwise the second field is.
TEST(DocumentLocksTest, ReadsTheOwnerOfALockRecord) {
  const struct {
    const char* text;
    std::optional<LockOwner> owner;
  } cases[] = {
      {",root,host,15.12.2026 11:42,file:///tmp/quillmark-office-0/run-a1/profile;",
       LockOwner{"root", "15.12.2026 11:42", kProfile}},
      {"Doe\\, Jon,jon,host\\;1,15.12.2026 11:42,file:///home/jon/a\\,b;",
       LockOwner{"Doe, Jon", "15.12.2026 11:42", "file:///home/jon/a,b"}},
      {",root,host,15.12.2026 11:42;", std::nullopt},
      {",root,host,15.12.2026 11:42,file:///x", std::nullopt},
      {",root,host,15.12.2026 11:42,file:///x,more;", std::nullopt},
      {"", std::nullopt},
  };
  // Each case's text goes into the failure message, so the failing record is shown.
  for (const auto& c : cases) EXPECT_EQ(describe(c.owner), describe(lockOwner(c.text))) << c.text;
}

// A lock is stale only when it is an empty plain file, or a plain file naming "<profiles
// folder>/run-<name>/profile" whose run lock is a plain file that is missing or can be taken.
// Anything else is left, and removeStaleLock returns whether it removed.
TEST(DocumentLocksTest, RemovesALockOnlyWhenNoOfficeOfOursCanUseIt) {
  testsupport::TempDir dir;
  const ProfilesFolder profiles(dir);
  const std::string folderUrl = "file://" + profiles.path().string();
  enum class Kind { File, Link, Folder, Fifo };
  const struct {
    const char* label;
    std::string text;
    bool stale;
    Kind kind = Kind::File;
  } cases[] = {
      {"empty", "", true},
      {"ended run", lockRecord(profiles.profileUrl("run-Ended1")), true},
      {"ended run, written with a slash", lockRecord(profiles.profileUrl("run-Ended1") + "/"), true},
      {"run lock missing", lockRecord(profiles.profileUrl("run-Gone01")), true},
      {"live run", lockRecord(profiles.profileUrl("run-Live01")), false},
      {"run lock a FIFO", lockRecord(profiles.profileUrl("run-Fifo01")), false},
      {"run lock a link", lockRecord(profiles.profileUrl("run-Link01")), false},
      {"another user installation", lockRecord("file:///root/.config/libreoffice/4"), false},
      {"no user installation", ",root,host,15.12.2026 11:42;\n", false},
      {"a folder whose name only starts with the profiles folder's", lockRecord(folderUrl + "-run-Gone01/profile"),
       false},
      {"not a run's profile", lockRecord(folderUrl + "/run-Gone01/other"), false},
      {"a run name that leaves the folder", lockRecord(folderUrl + "/run-../profile"), false},
      {"too large for a lock", lockRecord(profiles.profileUrl("run-Gone01")) + std::string(64 * 1024, ' '), false},
      {"a link to an empty lock", "", false, Kind::Link},
      {"a link to a lock of an ended run", lockRecord(profiles.profileUrl("run-Ended1")), false, Kind::Link},
      {"a folder", "", false, Kind::Folder},
      {"a FIFO", "", false, Kind::Fifo},
  };
  fs::create_directory(dir / "elsewhere");
  // The profiles folder as given, and with a trailing slash.
  for (const fs::path& folder : {profiles.path(), profiles.path() / ""}) {
    int number = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " in " + folder.string());
      // The numbered names give each case its own document; the clean-up at the end of the loop
      // lets the outer loop reuse them.
      const fs::path document = dir / ("book" + std::to_string(++number) + ".xlsx");
      // A link's target: a lock of a same-named document in another folder.
      const fs::path target = lockOf(dir / "elsewhere" / document.filename());
      switch (c.kind) {
        case Kind::File:
          std::ofstream(lockOf(document)) << c.text;
          break;
        case Kind::Link:
          std::ofstream(target) << c.text;
          // The link sits where the lock goes, and its target lies in another folder under the
          // same lock name.
          fs::create_symlink(target, lockOf(document));
          break;
        case Kind::Folder:
          fs::create_directory(lockOf(document));
          break;
        case Kind::Fifo:
          ASSERT_EQ(0, ::mkfifo(lockOf(document).c_str(), 0600));
          break;
      }

      // A stale lock must be removed and reported; one that is not stale must stay.
      EXPECT_EQ(c.stale, removeStaleLock(document, folder));
      EXPECT_EQ(!c.stale, present(lockOf(document)));
      if (c.kind == Kind::Link) {
        // Even when the link itself would go, the file it names keeps its text.
        EXPECT_EQ(c.text, readWholeFile(target).value_or("(none)")) << "the link's target is untouched";
      }
      // remove_all because the "a folder" case put a directory in the lock's place.
      fs::remove_all(lockOf(document));
      fs::remove(target);
    }
  }
  // After every case has tested it, the ended run's lock can still be taken, so no test left it
  // held; the next check shows it was not deleted either.
  EXPECT_TRUE(profiles.free("run-Ended1")) << "a run lock tested is released at once";
  EXPECT_TRUE(present(profiles.path() / "run-Ended1.lock"));
}

// A lock that keeps a document from the office and would not be removed
// names the office that holds it; nothing else does, and nothing is removed.
TEST(DocumentLocksTest, TellsTheOtherOfficeWhoseLockKeepsADocument) {
  testsupport::TempDir dir;
  const ProfilesFolder profiles(dir);
  const std::string other = "file:///home/jon/.config/libreoffice/4";
  const struct {
    const char* label;
    std::optional<std::string> text;  // nothing: no lock file
    std::optional<LockOwner> owner;
  } cases[] = {
      {"another user installation", "Jon Doe,jon,host,15.12.2026 11:42," + other + ";",
       LockOwner{"Jon Doe", "15.12.2026 11:42", other}},
      {"a live run of this program", lockRecord(profiles.profileUrl("run-Live01")),
       LockOwner{"root", "15.12.2026 11:42", profiles.profileUrl("run-Live01")}},
      {"this office's own", lockRecord(profiles.profileUrl("run-Ours01") + "/"), std::nullopt},
      {"an ended run's (stale)", lockRecord(profiles.profileUrl("run-Ended1")), std::nullopt},
      {"empty (stale)", "", std::nullopt},
      {"no whole record", "garbage", std::nullopt},
      {"too large for a lock", lockRecord(other) + std::string(64 * 1024, ' '), std::nullopt},
      {"no lock", std::nullopt, std::nullopt},
  };
  // The office's own profile is "run-Ours01"; its own lock, even written with a trailing slash,
  // never counts as another office's.
  const DocumentLocks locks(profiles.profileUrl("run-Ours01"), profiles.path());
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path document = dir / ("book" + std::to_string(++number) + ".xlsx");
    // With no text no lock file is made, covering a document nobody locks.
    if (c.text) std::ofstream(lockOf(document)) << *c.text;

    EXPECT_EQ(describe(c.owner), describe(locks.otherOffice(document)));
    // otherOffice only reads: every lock written, stale or not, is still there afterwards.
    EXPECT_EQ(c.text.has_value(), present(lockOf(document)));
  }

  // A lock of another office put behind a link is not read, nor one that a
  // link in its folder's place leads to; one in the folder a descriptor
  // path names is.
  std::ofstream(dir / "elsewhere-lock") << lockRecord(other);
  fs::create_symlink(dir / "elsewhere-lock", lockOf(dir / "linked.xlsx"));
  // The lock beside "linked.xlsx" is a link to another office's record, and it is not followed.
  EXPECT_FALSE(locks.otherOffice(dir / "linked.xlsx"));
  fs::create_directory(dir / "work");
  fs::create_directory(dir / "elsewhere");
  const fileio::FileDescriptor folder(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  std::ofstream(lockOf(dir / "elsewhere" / "held.xlsx")) << lockRecord(other);
  fs::rename(dir / "work", dir / "moved");
  fs::create_directory_symlink(dir / "elsewhere", dir / "work");
  // The descriptor still names the renamed-away folder, now "moved", where there is no lock yet;
  // the lock in "elsewhere", reached by the path "work", is not read.
  EXPECT_FALSE(locks.otherOffice(descriptorPath(folder.get(), "held.xlsx")));
  std::ofstream(lockOf(dir / "moved" / "held.xlsx")) << lockRecord(other);
  // Once a record lies in the folder the descriptor holds, it is found.
  EXPECT_TRUE(locks.otherOffice(descriptorPath(folder.get(), "held.xlsx")));
}

TEST(DocumentLocksTest, NoteRemovesAStaleLockAtOnce) {
  testsupport::TempDir dir;
  const ProfilesFolder profiles(dir);
  std::ofstream(lockOf(dir / "empty.xlsx")).flush();
  std::ofstream(lockOf(dir / "ended.xlsx")) << lockRecord(profiles.profileUrl("run-Ended1"));
  std::ofstream(lockOf(dir / "ours.xlsx")) << lockRecord(profiles.profileUrl("run-Ours01"));

  DocumentLocks locks(profiles.profileUrl("run-Ours01"), profiles.path());
  // note judges each lock when called, so the stale ones go here, before any removeLeft.
  for (const char* name : {"empty.xlsx", "ended.xlsx", "ours.xlsx"}) locks.note(dir / name);

  EXPECT_FALSE(present(lockOf(dir / "empty.xlsx")));
  EXPECT_FALSE(present(lockOf(dir / "ended.xlsx")));
  EXPECT_TRUE(present(lockOf(dir / "ours.xlsx"))) << "the office may hold the document open";
}

TEST(DocumentLocksTest, RemovesTheLocksLeftByTheOfficeAndStaleOnes) {
  testsupport::TempDir dir;
  const ProfilesFolder profiles(dir);
  const std::string ours = profiles.profileUrl("run-Ours01");
  DocumentLocks locks(ours, profiles.path());
  // "nolock.xlsx" never gets a lock, so removeLeft must pass over a noted document with no lock
  // file.
  for (const char* name :
       {"ours.xlsx", "slash.xlsx", "failed.xlsx", "live.xlsx", "other.xlsx", "nolock.xlsx", "link.xlsx"}) {
    locks.note(dir / name);
  }
  // What the office leaves while it runs.
  std::ofstream(lockOf(dir / "ours.xlsx")) << lockRecord(ours);
  std::ofstream(lockOf(dir / "slash.xlsx")) << lockRecord(ours + "/");
  std::ofstream(lockOf(dir / "failed.xlsx")).flush();
  std::ofstream(lockOf(dir / "live.xlsx")) << lockRecord(profiles.profileUrl("run-Live01"));
  std::ofstream(lockOf(dir / "other.xlsx")) << lockRecord("file:///root/.config/libreoffice/4");
  std::ofstream(lockOf(dir / "unnoted.xlsx")) << lockRecord(ours);
  std::ofstream(lockOf(dir / "unnoted-empty.xlsx")).flush();
  // Not the office's: a link to a lock of ours elsewhere.
  std::ofstream(dir / "ours-elsewhere") << lockRecord(ours);
  fs::create_symlink(dir / "ours-elsewhere", lockOf(dir / "link.xlsx"));

  // Only noted documents are looked at; among those, locks naming this office's profile and empty
  // ones go.
  locks.removeLeft();

  EXPECT_FALSE(present(lockOf(dir / "ours.xlsx")));
  EXPECT_FALSE(present(lockOf(dir / "slash.xlsx")));
  EXPECT_FALSE(present(lockOf(dir / "failed.xlsx"))) << "an empty lock of a failed store";
  EXPECT_TRUE(present(lockOf(dir / "live.xlsx"))) << "a lock of another live run";
  EXPECT_TRUE(present(lockOf(dir / "other.xlsx"))) << "another office's lock";
  EXPECT_TRUE(present(lockOf(dir / "unnoted.xlsx"))) << "a document this office never had";
  EXPECT_TRUE(present(lockOf(dir / "unnoted-empty.xlsx"))) << "a document this office never had";
  EXPECT_TRUE(present(lockOf(dir / "link.xlsx")));
  EXPECT_EQ(lockRecord(ours), readWholeFile(dir / "ours-elsewhere").value_or("(none)")) << "the link's target is untouched";
}

TEST(DocumentLocksTest, ADocumentNamedThroughItsFoldersDescriptorHasItsLockInThatFolder) {
  testsupport::TempDir dir;
  const ProfilesFolder profiles(dir);
  const std::string ours = profiles.profileUrl("run-Ours01");
  const fs::path checked = dir / "work";
  const fs::path moved = dir / "moved";
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(checked);
  fs::create_directory(elsewhere);
  const fileio::FileDescriptor folder(::open(checked.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  // Another user renames the folder away and puts a link to another folder
  // in its place.
  fs::rename(checked, moved);
  fs::create_directory_symlink(elsewhere, checked);

  // Made after the rename, so every path below reaches the lock only through the held descriptor.
  DocumentLocks locks(ours, profiles.path());
  const struct {
    const char* label;
    std::string text;  // of the lock in the folder and of the one behind the link
    std::function<void(const std::string& document)> act;
  } cases[] = {
      {"a stale lock removed at once", "",
       [&](const std::string& document) { EXPECT_TRUE(removeStaleLock(document, profiles.path())); }},
      {"a stale lock of a noted document", lockRecord(profiles.profileUrl("run-Ended1")),
       [&](const std::string& document) { locks.note(document); }},
      {"the office's lock left", lockRecord(ours),
       [&](const std::string& document) {
         // note alone keeps this office's own lock; removeLeft then takes it.
         locks.note(document);
         locks.removeLeft();
       }},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "book" + std::to_string(++number) + ".xlsx";
    // Both folders get the same text, so removing the wrong lock would show as a changed file
    // behind the link.
    std::ofstream(lockOf(moved / name)) << c.text;
    std::ofstream(lockOf(elsewhere / name)) << c.text;

    // Each action gets the document by its descriptor path, not by the name "work" that now leads
    // to the link.
    c.act(descriptorPath(folder.get(), name));

    EXPECT_FALSE(present(lockOf(moved / name)));
    EXPECT_EQ(c.text, readWholeFile(lockOf(elsewhere / name)).value_or("(none)")) << "the lock behind the link is untouched";
  }
}

}  // namespace
}  // namespace qm::platform::libreoffice
