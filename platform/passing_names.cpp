#include "platform/passing_names.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <limits>
#include <string_view>

namespace qm::platform {
namespace {

constexpr std::string_view kLeavingPrefix = ".qm-leaving-";
constexpr std::string_view kCopyPrefix = ".qm-copy-";
constexpr char kPassingFolderPrefix[] = ".qm-passing-";
constexpr char kArrivingFolderPrefix[] = ".qm-arriving-";

// The decimal number at the start of `text`, taken off it.
std::optional<unsigned long long> takeNumber(std::string_view& text) {
  unsigned long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// The separator at the start of `text`, taken off it.
bool takeDash(std::string_view& text) {
  if (!text.starts_with('-')) return false;
  text.remove_prefix(1);
  return true;
}

// The user and the process at the start of `text`, each followed by a
// separator, taken off it.
std::optional<PassingName> takeRun(std::string_view& text, PassingName::Kind kind) {
  const auto user = takeNumber(text);
  const auto process = user && takeDash(text) ? takeNumber(text) : std::nullopt;
  // A process id is positive: kill() takes any other as a group of processes.
  if (!process || !takeDash(text) || *user > std::numeric_limits<uid_t>::max() || *process == 0 ||
      *process > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  PassingName told;
  told.kind = kind;
  told.user = static_cast<uid_t>(*user);
  told.process = static_cast<pid_t>(*process);
  return told;
}

}  // namespace

std::string leavingName(ino_t inode, const std::string& name, std::size_t limit) {
  // Two removals of one file by one process at once still pass different names.
  static std::atomic<unsigned> counter{0};
  const std::string told = std::string(kLeavingPrefix) + std::to_string(::geteuid()) + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                           std::to_string(inode);
  return told.size() + 1 + name.size() <= limit ? told + "-" + name : told;
}

std::string copyPrefix() { return std::string(kCopyPrefix) + std::to_string(::geteuid()) + "-"; }

std::string runFolderPrefix(const std::string& start) {
  return start + std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
}

std::string passingFolderPrefix() { return runFolderPrefix(kPassingFolderPrefix); }

std::string arrivingFolderPrefix() { return runFolderPrefix(kArrivingFolderPrefix); }

std::optional<PassingName> readPassingName(const std::string& name) {
  if (name.starts_with(kPassingFolderPrefix)) return readRunFolderName(kPassingFolderPrefix, name);
  if (name.starts_with(kArrivingFolderPrefix)) {
    auto told = readRunFolderName(kArrivingFolderPrefix, name);
    if (told) told->kind = PassingName::Kind::ArrivingFolder;
    return told;
  }
  std::string_view text = name;
  auto kind = PassingName::Kind::Leaving;
  if (text.starts_with(kLeavingPrefix)) {
    text.remove_prefix(kLeavingPrefix.size());
  } else if (text.starts_with(kCopyPrefix)) {
    kind = PassingName::Kind::Copy;
    text.remove_prefix(kCopyPrefix.size());
  } else {
    return std::nullopt;
  }
  auto told = takeRun(text, kind);
  // Then a number of the process's own.
  if (!told || !takeNumber(text)) return std::nullopt;
  if (kind == PassingName::Kind::Copy) return text.empty() ? told : std::nullopt;

  const auto inode = takeDash(text) ? takeNumber(text) : std::nullopt;
  if (!inode) return std::nullopt;
  told->inode = static_cast<ino_t>(*inode);
  if (text.empty()) return told;
  if (!takeDash(text) || text.empty()) return std::nullopt;
  told->name = text;
  return told;
}

std::optional<PassingName> readRunFolderName(const std::string& start, const std::string& name) {
  if (!name.starts_with(start)) return std::nullopt;
  std::string_view text = name;
  text.remove_prefix(start.size());
  const auto told = takeRun(text, PassingName::Kind::Folder);
  // The random characters PrivateFolder adds.
  return told && !text.empty() ? told : std::nullopt;
}

}  // namespace qm::platform
