/*
 * Turns a target text into a started link, program or document, and reports a StartResult number.
 * start sends any text with a scheme to GIO's default URI handler. It resolves any other text to
 * an absolute path, checks it with stat, opens it without waiting, and sniffs its first bytes. A
 * runnable file is started detached, with its parameters split into arguments. Any other file goes
 * to the default GIO application for its content type. Each errno or GError is mapped to one of
 * the result numbers.
 */
#include "platform/desktop/file_starter.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/process/child_process.h"
#include "platform/desktop/link_address.h"

namespace qm::platform {
namespace {

// These deleters release GIO objects and errors on every return path through unique_ptr.
struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

struct GErrorRelease {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

// Every launch failure is reported as kStartNoAssociation (31); the GError's message is dropped.
int startLink(const std::string& link) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(link.c_str(), nullptr, &error)) return kStarted;
  const GErrorPtr released(error);
  return kStartNoAssociation;
}

bool isFolder(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Why a path cannot be opened, as a result number.
int missingPathResult(int error, const std::filesystem::path& path) {
  // For a missing /a/b/c.txt, the result is kStartFileNotFound (2) when /a/b is a folder and
  // kStartPathNotFound (3) when it is not. ENOTDIR means some part of the path is a file.
  switch (error) {
    case EACCES:
    case EPERM:
      return kStartAccessDenied;
    case ENOMEM:
      return kStartOutOfMemory;
    case ENOTDIR:
      return kStartPathNotFound;
    default:
      return isFolder(path.parent_path()) ? kStartFileNotFound : kStartPathNotFound;
  }
}

// A file the system runs itself: execute permission and a start it can run,
// an ELF header or an interpreter line.
bool isProgram(int descriptor, const struct stat& status, const std::filesystem::path& path) {
  // Both the execute bit and a runnable header are needed. A text file that carries the x bit but
  // has no "#!" line still goes to its document application.
  if (!S_ISREG(status.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;
  constexpr std::string_view kElfMagic{"\x7f" "ELF"};
  constexpr std::string_view kInterpreterLine{"#!"};
  char head[4] = {};
  // Reads at most four bytes. A two-byte "#!" file gives got == 2 and still counts; an empty file
  // gives 0 and is no program.
  const ssize_t got = ::pread(descriptor, head, sizeof head, 0);
  if (got <= 0) return false;
  const std::string_view start(head, static_cast<std::size_t>(got));
  return start.starts_with(kElfMagic) || start.starts_with(kInterpreterLine);
}

int startProgram(const std::filesystem::path& path, const std::string& parameters) {
  // Every errno that is not mapped here is reported as kStartOutOfResources (0), for instance a
  // fork's EAGAIN.
  switch (startDetached({path.string(), splitParameters(parameters)})) {
    case 0:
      return kStarted;
    case ENOENT:
      return kStartFileNotFound;
    case EACCES:
    case EPERM:
      return kStartAccessDenied;
    case ENOMEM:
      return kStartOutOfMemory;
    case ENOEXEC:
      return kStartBadExecutable;
    default:
      return kStartOutOfResources;
  }
}

int startDocument(const std::filesystem::path& path) {
  const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  const GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                     G_FILE_QUERY_INFO_NONE, nullptr, &error));
  if (!info) {
    const GErrorPtr released(error);
    // released frees the error only when this scope ends, so error is still valid for these
    // matches.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) return kStartFileNotFound;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) return kStartAccessDenied;
    return kStartOutOfResources;
  }
  const char* type = g_file_info_get_content_type(info.get());
  if (!type) return kStartNoAssociation;
  // FALSE means the application does not have to accept URIs; it receives the file as a GFile.
  const GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type(type, FALSE));
  if (!application) return kStartNoAssociation;
  // A one-element list on the stack, pointing at the file; there is nothing to allocate or free.
  GList files{file.get(), nullptr, nullptr};
  if (g_app_info_launch(application.get(), &files, nullptr, &error)) return kStarted;
  const GErrorPtr released(error);
  return kStartAssociationIncomplete;
}

}  // namespace

// showCommand is ignored here.
int GioFileStarter::start(const std::string& target, const std::string& parameters, int /*showCommand*/) {
  if (target.empty()) return kStartFileNotFound;
  if (isLink(target)) return startLink(target);

  std::error_code absoluteError;
  // A relative target is resolved against this process's working folder.
  const std::filesystem::path path = std::filesystem::absolute(target, absoluteError);
  if (absoluteError) return kStartPathNotFound;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return missingPathResult(errno, path);
  // Opened without waiting, so that a pipe in the file's place cannot block.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  // open can still fail after stat succeeded, for example on an unreadable file, which gives
  // kStartAccessDenied.
  if (descriptor < 0) return missingPathResult(errno, path);
  const bool program = isProgram(descriptor, status, path);
  ::close(descriptor);
  // Parameters go to a program only: a document's application gets the file alone.
  return program ? startProgram(path, parameters) : startDocument(path);
}

// Example: a "b c" ""  d gives [a, b c, "", d]. Each quote toggles quoting and marks an argument,
// so "" yields an empty one, and ab"c d"e gives "abc de". With an unclosed quote, everything to
// the end forms one argument. Backslashes have no special meaning.
std::vector<std::string> splitParameters(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (const char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      // Runs of blanks add nothing, because inArgument is already false after the first blank.
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  // The last argument has no blank after it, so it is added here.
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace qm::platform
