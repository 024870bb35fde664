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

}  // namespace

std::string leavingName(ino_t inode, const std::string& name, std::size_t limit) {
  // Two removals of one file by one process at once still pass different names.
  static std::atomic<unsigned> counter{0};
  const std::string told = std::string(kLeavingPrefix) + std::to_string(::geteuid()) + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                           std::to_string(inode);
  return told.size() + 1 + name.size() <= limit ? told + "-" + name : told;
}

std::string passingFolderPrefix() {
  return ".qm-passing-" + std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
}

std::string arrivingFolderPrefix() {
  return ".qm-arriving-" + std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
}

std::string copyPrefix() { return std::string(kCopyPrefix) + std::to_string(::geteuid()) + "-"; }

std::optional<PassingName> readPassingName(const std::string& name) {
  std::string_view text = name;
  PassingName told;
  if (text.starts_with(kLeavingPrefix)) {
    text.remove_prefix(kLeavingPrefix.size());
  } else if (text.starts_with(kCopyPrefix)) {
    told.kind = PassingName::Kind::Copy;
    text.remove_prefix(kCopyPrefix.size());
  } else {
    return std::nullopt;
  }
  const auto user = takeNumber(text);
  const auto process = user && takeDash(text) ? takeNumber(text) : std::nullopt;
  const auto number = process && takeDash(text) ? takeNumber(text) : std::nullopt;
  // A process id is positive: kill() takes any other as a group of processes.
  if (!number || *user > std::numeric_limits<uid_t>::max() || *process == 0 ||
      *process > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  told.user = static_cast<uid_t>(*user);
  told.process = static_cast<pid_t>(*process);
  if (told.kind == PassingName::Kind::Copy) return text.empty() ? std::optional(told) : std::nullopt;

  const auto inode = takeDash(text) ? takeNumber(text) : std::nullopt;
  if (!inode) return std::nullopt;
  told.inode = static_cast<ino_t>(*inode);
  if (text.empty()) return told;
  if (!takeDash(text) || text.empty()) return std::nullopt;
  told.name = text;
  return told;
}

}  // namespace qm::platform
