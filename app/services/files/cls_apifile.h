// Single-file copies, moves, deletions and renames, folder creation and path
// splitting. No operation asks a question or shows progress: missing target
// folders are created, a taken target name gives a numbered new name (an
// existing file is never replaced), and the result says whether it worked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace qm::services {

struct ProgramContext;

class Cls_APIFile {
 public:
  explicit Cls_APIFile(ProgramContext& context) : context_(context) {}

  // Copies the file into the folder under its own name. The path used, or
  // nothing when it failed; a missing source is reported.
  std::optional<std::string> CopyFile(const std::string& FileName, const std::string& ToDir);
  // Deletes the file for good; a missing file is reported.
  bool DeleteFile(const std::string& FileName);
  // Deletes the file, into the desktop's trash when DelToTrash; a missing
  // file is not reported.
  bool DeleteComfort(const std::string& Source, bool DelToTrash);
  // Moves the file to the path (into it when it is a folder or ends with
  // "/"). The path used, or nothing when it failed; a missing source is reported.
  std::optional<std::string> MoveFile(const std::string& FileName, const std::string& DestName);
  // The same numbering for the path DestName in the open folder `folder`,
  // with the move to a path done by `move`: a file held open is moved as the
  // file held, and not looked for by path; the names are looked at through
  // the folder's descriptor, and no folder is made. Whatever stands at a
  // name, a folder too, is a taken name.
  using Move = std::function<std::error_code(const std::string& path)>;
  std::optional<std::string> MoveFile(int folder, const std::string& DestName, const Move& move);
  // Renames the file to Target, which ends as the name used: when a file of
  // that name exists, the path without extension, a number from 1 on and the
  // extension in lower case. A missing source is reported.
  bool RenameFile(const std::string& FileName, std::string& Target);
  // The same numbering for Target in the open folder `folder`, with the
  // rename to a name done by `rename`: a file held through the descriptor
  // of its folder is renamed through it, and not looked for by path; the
  // names are looked at through the descriptor of `folder`.
  using Rename = std::function<std::error_code(const std::string& name)>;
  bool RenameFile(int folder, std::string& Target, const Rename& rename);

  // Why the last copy, move, rename or deletion that failed failed.
  const std::error_code& LastError() const { return lastError_; }

  // True when every level of the path exists as a folder afterwards.
  bool MakeFolderPath(const std::string& path) const;
  // True when a file, not a folder, exists at the path.
  bool FileExists(const std::string& path) const;

  // Path splitting at "/". The extension is the text after the last "." of
  // the last path element, where the element's last character never counts.
  static std::string GetFileName(const std::string& FileName);
  static std::string GetFileNameNoExtension(const std::string& FileName);
  // The whole text when there is no extension.
  static std::string GetFileExtension(const std::string& FileName, bool LowerCase);
  static std::string GetFileNoExtension(const std::string& FileName);
  // The text before the last "/" (whose last character is not examined);
  // "/" for a path in the root folder; the text itself without any "/".
  // Without IncludeDrive the root "/" is dropped first.
  static std::string GetFilePath(const std::string& FileName, bool IncludeDrive);
  // The root "/" of an absolute path with IncludeSlash, else empty: the
  // file system has no drives.
  static std::string GetDrive(const std::string& FileName, bool IncludeSlash);

  // 2: the temporary folder (platform::temporaryFolder), without a final
  // "/". Folders of another system (0 Windows, 1 system) and any other
  // number give an empty text.
  static std::string GetWindowsSpecialFolder(int FolderType);
  // The user folder of a shell folder number, with a final "/": 0x0000
  // desktop, 0x0005 documents, 0x001A application data (configuration),
  // 0x001C local application data, 0x0028 home. Empty for another number or
  // a folder that does not exist.
  static std::string GetSpecialFolderPath(int lngFolderType);

 private:
  // Reports the missing source with the operation's text; true when it exists.
  bool sourceFound(const std::string& FileName, const char* textBeforeName);
  // Removes the file for good; a missing one counts as a failure.
  bool removed(const std::string& path);

  ProgramContext& context_;
  std::error_code lastError_;
};

}  // namespace qm::services
