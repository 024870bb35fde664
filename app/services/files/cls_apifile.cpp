/*
 * Copies, moves, renames and deletes single files, creates folders and splits paths at "/". Copy,
 * move and rename first check through sourceFound that the source exists; a missing source is
 * reported with the operation's own text. They then hand a name generator and an operation that
 * never replaces a file to placeUnderFreeName. That function tries the requested name and then
 * numbered names, skips names already present, and tries the next name when the operation finds
 * its name taken. Each failure leaves its reason in lastError_. Path splitting is plain string
 * work, and extensionDot decides where an extension starts.
 */
#include "app/services/files/cls_apifile.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>

#include "app/services/reports/error_report.h"
#include "platform/text/ascii_case.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/held_names.h"
#include "platform/desktop/trash.h"
#include "platform/settings/xdg_paths.h"

namespace qm::services {
namespace {

namespace fs = std::filesystem;

// Numbers 0 to 99999 are tried: the requested name itself, then up to 99999 numbered names.
constexpr unsigned kMaxNumberedNames = 100000;
constexpr char kSeparator = '/';

// The first free name of the series, each looked at in the open folder
// `folder` by its file name (AT_FDCWD: as its path says); the operation
// fails with file_exists when another program took the name meanwhile, and
// the next name is tried. `failure` gets the error of the operation that
// ended the search.
template <typename Namer, typename Operation>
std::optional<std::string> placeUnderFreeName(int folder, const Namer& candidate, const Operation& operation,
                                              std::error_code& failure) {
  // Set before the loop so that, when every name is skipped as present, the search still ends with
  // file_exists as its reason.
  failure = std::make_error_code(std::errc::file_exists);
  for (unsigned number = 0; number < kMaxNumberedNames; ++number) {
    const std::string name = candidate(number);
    // With AT_FDCWD the whole path is checked as written; with a folder descriptor only the last
    // path element is checked, relative to that folder.
    if (platform::namesAnEntry(folder, folder == AT_FDCWD ? name : fs::path(name).filename().string())) continue;
    failure = operation(name);
    if (!failure) return name;
    // Only a name taken between the check and the operation leads to the next number; any other
    // error ends the search at once.
    if (failure != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

// "<stem><number><extension>" beside the path; the path itself for 0.
std::string numberedPath(const fs::path& path, unsigned number) {
  if (number == 0) return path.string();
  // For example, "/a/b/x.vds" with number 3 gives "/a/b/x3.vds".
  return (path.parent_path() / (path.stem().string() + std::to_string(number) + path.extension().string())).string();
}

// Position of the extension's "." in the last path element, npos when none.
std::size_t extensionDot(const std::string& text) {
  // The last character never counts, so a text of one character cannot have an extension.
  if (text.size() < 2) return std::string::npos;
  const auto slash = text.rfind(kSeparator);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // The search starts one character before the end, so a final "." is ignored. "a." gives npos and
  // "a.b" gives 1. In "dir.d/file" the dot at 3 lies before the name's start at 6, so there is no
  // extension.
  const auto dot = text.rfind('.', text.size() - 2);
  return dot == std::string::npos || dot < nameStart ? std::string::npos : dot;
}

// Gives callers a reason for every false result: when the parent path exists but is not a folder
// and no error was set, the error becomes not_a_directory.
bool createParent(const fs::path& file, std::error_code& error) {
  fs::create_directories(file.parent_path(), error);
  if (error) return false;
  if (fs::is_directory(file.parent_path(), error)) return true;
  if (!error) error = std::make_error_code(std::errc::not_a_directory);
  return false;
}

}  // namespace

// Each caller's prefix text ends with "(", so the report shows the name in parentheses before ")
// cannot be found.". lastError_ is set as well, so LastError explains the false result.
bool Cls_APIFile::sourceFound(const std::string& FileName, const char* textBeforeName) {
  if (FileExists(FileName)) return true;
  lastError_ = std::make_error_code(std::errc::no_such_file_or_directory);
  sub_errorlog(context_, textBeforeName + FileName + ") cannot be found.", {});
  return false;
}

std::optional<std::string> Cls_APIFile::CopyFile(const std::string& FileName, const std::string& ToDir) {
  if (!sourceFound(FileName, "APIFileOperations.CopyFile cannot execute because the file to copy from (")) {
    return std::nullopt;
  }
  const fs::path target = fs::path(ToDir) / fs::path(FileName).filename();
  if (!createParent(target, lastError_)) return std::nullopt;
  return placeUnderFreeName(AT_FDCWD, [&](unsigned number) { return numberedPath(target, number); },
                            [&](const std::string& name) { return platform::copyNoReplace(FileName, name); },
                            lastError_);
}

bool Cls_APIFile::DeleteFile(const std::string& FileName) {
  if (!sourceFound(FileName, "APIFileOperations.DeleteFile cannot execute because the file to be deleted (")) {
    return false;
  }
  return removed(FileName);
}

// Deleting for good goes through removed without sourceFound, so a missing file returns false with
// an error in lastError_ but no report.
bool Cls_APIFile::DeleteComfort(const std::string& Source, bool DelToTrash) {
  if (!DelToTrash) return removed(Source);
  lastError_ = platform::moveToTrash(Source, platform::userTrashFolder());
  return !lastError_;
}

bool Cls_APIFile::removed(const std::string& path) {
  const bool gone = fs::remove(path, lastError_);
  // fs::remove returns false without an error when nothing was there. Setting
  // no_such_file_or_directory gives every false result a reason.
  if (!gone && !lastError_) lastError_ = std::make_error_code(std::errc::no_such_file_or_directory);
  return gone;
}

std::optional<std::string> Cls_APIFile::MoveFile(const std::string& FileName, const std::string& DestName) {
  if (!sourceFound(FileName, "APIFileOperations.MoveFile cannot execute because the file to move (")) {
    return std::nullopt;
  }
  // A local error code keeps is_directory from throwing; a failed check counts as "not a folder".
  std::error_code error;
  fs::path target = DestName;
  // "/out/" or an existing folder /out turns the target into /out/x.vds for the source /in/x.vds;
  // any other DestName is used as the full target path.
  if (DestName.ends_with(kSeparator) || fs::is_directory(DestName, error)) target /= fs::path(FileName).filename();
  if (!createParent(target, lastError_)) return std::nullopt;
  return placeUnderFreeName(AT_FDCWD, [&](unsigned number) { return numberedPath(target, number); },
                            [&](const std::string& name) { return platform::moveNoReplace(FileName, name); },
                            lastError_);
}

// No source check and no folder creation here; the caller's move decides what the source is.
std::optional<std::string> Cls_APIFile::MoveFile(int folder, const std::string& DestName, const Move& move) {
  return placeUnderFreeName(folder, [&](unsigned number) { return numberedPath(DestName, number); }, move, lastError_);
}

bool Cls_APIFile::RenameFile(const std::string& FileName, std::string& Target) {
  if (!sourceFound(FileName, "APIFileOperations.RenameFile cannot execute because the file to be renamed (")) {
    return false;
  }
  return RenameFile(AT_FDCWD, Target,
                    [&](const std::string& name) { return platform::renameNoReplace(FileName, name); });
}

bool Cls_APIFile::RenameFile(int folder, std::string& Target, const Rename& rename) {
  // For a taken "/d/Report.TXT", the numbered names are "/d/Report1.txt", "/d/Report2.txt" and so
  // on, with the extension in lower case. Number 0 keeps the requested text exactly, case
  // included. Without an extension, "/d/README" goes on to "/d/README1". Target changes only when
  // a name was used.
  const bool hasExtension = extensionDot(Target) != std::string::npos;
  const std::string stem = GetFileNoExtension(Target);
  const std::string extension = hasExtension ? "." + GetFileExtension(Target, true) : std::string();
  const std::string requested = Target;
  const auto used = placeUnderFreeName(
      folder, [&](unsigned number) { return number == 0 ? requested : stem + std::to_string(number) + extension; },
      rename, lastError_);
  if (used) Target = *used;
  return used.has_value();
}

bool Cls_APIFile::MakeFolderPath(const std::string& path) const {
  if (path.empty()) return false;
  std::error_code error;
  fs::create_directories(path, error);
  // Any error from create_directories is dropped: only the final is_directory check decides the
  // result, so an existing folder gives true.
  return fs::is_directory(path, error);
}

bool Cls_APIFile::FileExists(const std::string& path) const {
  std::error_code error;
  const auto status = fs::status(path, error);
  // A failed status counts as no file, and an empty path is always false.
  return !path.empty() && fs::exists(status) && !fs::is_directory(status);
}

std::string Cls_APIFile::GetFileName(const std::string& FileName) {
  const auto slash = FileName.rfind(kSeparator);
  // A path ending in "/" gives an empty name.
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string Cls_APIFile::GetFileNameNoExtension(const std::string& FileName) {
  return fs::path(GetFileName(FileName)).stem().string();
}

std::string Cls_APIFile::GetFileExtension(const std::string& FileName, bool LowerCase) {
  const auto dot = extensionDot(FileName);
  // For example, "x.VDS" with LowerCase gives "vds", and "README" gives "README".
  const std::string extension = dot == std::string::npos ? FileName : FileName.substr(dot + 1);
  return LowerCase ? platform::lowerAsciiText(extension) : extension;
}

std::string Cls_APIFile::GetFileNoExtension(const std::string& FileName) {
  const auto dot = extensionDot(FileName);
  return dot == std::string::npos ? FileName : FileName.substr(0, dot);
}

std::string Cls_APIFile::GetFilePath(const std::string& FileName, bool IncludeDrive) {
  // Without IncludeDrive, "/a/b" is first cut to "a/b" and gives "a". The search from the
  // second-to-last character skips a final "/": "/a/b/" gives "/a", and "/x" gives "/".
  const std::string text = IncludeDrive ? FileName : FileName.substr(GetDrive(FileName, true).size());
  if (text.size() < 2) return text;
  const auto slash = text.rfind(kSeparator, text.size() - 2);
  if (slash == std::string::npos) return text;
  return slash == 0 ? std::string(1, kSeparator) : text.substr(0, slash);
}

std::string Cls_APIFile::GetDrive(const std::string& FileName, bool IncludeSlash) {
  return IncludeSlash && FileName.starts_with(kSeparator) ? std::string(1, kSeparator) : std::string();
}

std::string Cls_APIFile::GetWindowsSpecialFolder(int FolderType) {
  constexpr int kTemporaryFolder = 2;
  // Only the number 2 leads to a folder.
  if (FolderType != kTemporaryFolder) return {};
  return platform::temporaryFolder().string();
}

std::string Cls_APIFile::GetSpecialFolderPath(int lngFolderType) {
  fs::path folder;
  switch (lngFolderType) {
    case 0x0000: folder = platform::homeFolder() / "Desktop"; break;
    case 0x0005: folder = platform::homeFolder() / "Documents"; break;
    case 0x001A: folder = platform::xdgConfigHome(); break;
    case 0x001C: folder = platform::xdgDataHome(); break;
    case 0x0028: folder = platform::homeFolder(); break;
    default: return {};
  }
  std::error_code error;
  // A folder that does not exist, or cannot be checked, gives an empty text instead of a path.
  if (!fs::is_directory(folder, error)) return {};
  std::string text = folder.string();
  if (!text.ends_with(kSeparator)) text += kSeparator;
  return text;
}

}  // namespace qm::services
