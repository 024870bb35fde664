/*
 * Reads command-line items into the startup settings and the request. ItemReader binds two tables
 * to the caller's fields: switch words to bool flags, and prefix words to string fields. read()
 * classifies each item as an existing path, a "--" form or a "/" form. readCommandItems feeds the
 * items in order, so a later item overwrites an earlier one. fkt_splitcommandline only drops empty
 * arguments.
 */
#include "app/startup/command_line.h"

#include <array>
#include <string_view>

#include "app/services/files/path_tests.h"
#include "platform/text/ascii_case.h"

namespace qm::startup {
namespace {

constexpr std::string_view kSwitchMark = "/";
constexpr std::string_view kLinuxMark = "--";
constexpr char kLinuxValueMark = '=';
constexpr char kPrefixEnd = ':';

// The members are references, so the tables write straight into the caller's structs and must not
// outlive them.
struct Switch {
  std::string_view word;
  bool& flag;
};

struct Prefix {
  std::string_view word;  // without its ":"
  std::string& field;
};

// A prefix test ignoring case: "debugger" begins with "DEBUG".
bool beginsWith(std::string_view item, std::string_view word) {
  return item.size() >= word.size() && platform::equalsIgnoringCase(item.substr(0, word.size()), word);
}

class ItemReader {
 public:
  ItemReader(services::StartupSettings& settings, StartupRequest& request)
      : switches_{{{"STARTSFROMSERVICE", settings.STARTSFROMSERVICE},
                   {"DEBUG", settings.DEBUG},
                   {"FDA", settings.FDA},
                   {"CONFIGURATION", request.CONFIGURATION},
                   {"NOSPLASH", request.NOSPLASH}}},
        prefixes_{{{"SOURCE", request.startfile},
                   {"TARGET", request.cmdtargetname},
                   {"SUBFOLDER", request.cmdsubfolder}}},
        startfile_(request.startfile) {}

  void read(const std::string& item) {
    // A path wins over the switch forms, so "/debug/a.qnd" is a file, not a switch.
    if (services::fkt_pathfileexists(item)) {
      startfile_ = item;
    } else if (item.starts_with(kLinuxMark)) {
      readLinuxForm(std::string_view(item).substr(kLinuxMark.size()));
    } else if (item.starts_with(kSwitchMark)) {
      readSwitchForm(std::string_view(item).substr(kSwitchMark.size()));
    }
  }

 private:
  // "WORD" with the file to convert after one character of any kind, or
  // "PREFIX:value".
  void readSwitchForm(std::string_view item) {
    // Every row is tried without breaking, so one item can set more than one flag when the words
    // share a prefix.
    for (const auto& row : switches_) {
      if (!beginsWith(item, row.word)) continue;
      row.flag = true;
      // The one character after the word is skipped: "DEBUG /data/a.qnd" sets DEBUG and the start
      // file "/data/a.qnd".
      if (item.size() > row.word.size()) startfile_ = std::string(item.substr(row.word.size() + 1));
    }
    for (const auto& row : prefixes_) {
      // The ':' must follow the word directly: "SOURCE:/a.qnd" stores "/a.qnd".
      if (beginsWith(item, row.word) && item.size() > row.word.size() && item[row.word.size()] == kPrefixEnd) {
        row.field = std::string(item.substr(row.word.size() + 1));
      }
    }
  }

  // "word", "word=file to convert" or "prefix=value".
  void readLinuxForm(std::string_view item) {
    // Only the first '=' splits, so "source=a=b" gives the value "a=b". The name must equal a word
    // in full.
    const auto mark = item.find(kLinuxValueMark);
    const std::string_view name = item.substr(0, mark);
    const bool hasValue = mark != std::string_view::npos;
    const std::string value = hasValue ? std::string(item.substr(mark + 1)) : std::string();
    for (const auto& row : switches_) {
      if (!platform::equalsIgnoringCase(name, row.word)) continue;
      row.flag = true;
      if (hasValue) startfile_ = value;
    }
    for (const auto& row : prefixes_) {
      if (hasValue && platform::equalsIgnoringCase(name, row.word)) row.field = value;
    }
  }

  const std::array<Switch, 5> switches_;
  const std::array<Prefix, 3> prefixes_;
  // Aliases request.startfile, the same field that the SOURCE row writes.
  std::string& startfile_;
};

}  // namespace

std::int32_t fkt_splitcommandline(std::vector<std::string>& items, const std::vector<std::string>& arguments) {
  // Returns before clear(), so without arguments the old items stay.
  if (arguments.empty()) return 0;
  items.clear();
  // One argument is one item exactly as given: blanks at either end of a
  // file name are part of it. Empty arguments are dropped.
  for (const auto& argument : arguments) {
    if (!argument.empty()) items.push_back(argument);
  }
  return static_cast<std::int32_t>(items.size());
}

void readCommandItems(const std::vector<std::string>& items, services::StartupSettings& settings,
                      StartupRequest& request) {
  ItemReader reader(settings, request);
  for (const auto& item : items) reader.read(item);
}

}  // namespace qm::startup
