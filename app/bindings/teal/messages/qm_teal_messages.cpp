// Writes the Teal operation-log message files at build time from the table
// of their texts: one INI file per language, every text as hex digits of its
// Windows-1252 bytes, as the binding reads them back.
//
//   qm_teal_messages <table> <program folder> <file>...
//
// The files are named in the order of the table's text columns. A row whose
// name or kind does not match the binding's own table of actions and code
// kinds fails the build, so the two cannot drift apart.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/bindings/teal/teal_code_texts.h"
#include "app/services/helpers/hex_text.h"
#include "app/services/helpers/windows1252.h"

namespace {

constexpr char kCodeSection[] = "TealErrorWarning";
constexpr char kActionSection[] = "TealMessages";
constexpr char kCodePlaceholder[] = "{code}";
constexpr std::size_t kLeadingFields = 3;  // section, key, what the key stands for
constexpr char kLineEnd[] = "\r\n";        // the profile layout of Windows

struct Fault {
  std::string text;
};

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  return out;
}

std::optional<std::int32_t> number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "17" or "1-499".
std::pair<std::int32_t, std::int32_t> keyRange(const std::string& key) {
  const std::size_t dash = key.find('-');
  const auto first = number(key.substr(0, dash));
  const auto last = dash == std::string::npos ? first : number(key.substr(dash + 1));
  if (!first || !last || *last < *first) throw Fault{"bad key \"" + key + "\""};
  return {*first, *last};
}

void checkName(const std::string& section, std::int32_t key, const std::string& name) {
  if (section == kActionSection) {
    if (!qm::bindings::tealActionKnown(key)) {
      throw Fault{"action " + std::to_string(key) + " is outside the actions 0-" +
                  std::to_string(qm::bindings::kTealLastAction)};
    }
    if (qm::bindings::tealActionText(key) != name) {
      throw Fault{"action " + std::to_string(key) + " is named " + qm::bindings::tealActionText(key) + ", not " + name};
    }
  } else if (section == kCodeSection) {
    if (qm::bindings::tealLogCodePrefix(key) != name + ": ") {
      throw Fault{"code " + std::to_string(key) + " is no " + name};
    }
  } else {
    throw Fault{"unknown section \"" + section + "\""};
  }
}

std::string hexText(std::string text, std::int32_t key) {
  for (std::size_t at = text.find(kCodePlaceholder); at != std::string::npos; at = text.find(kCodePlaceholder)) {
    text.replace(at, sizeof kCodePlaceholder - 1, std::to_string(key));
  }
  if (text.empty()) throw Fault{"empty text"};
  const std::string bytes = qm::services::toWindows1252(text);
  // The encoder puts "?" for a character the code page lacks.
  if (std::count(bytes.begin(), bytes.end(), '?') != std::count(text.begin(), text.end(), '?')) {
    throw Fault{"\"" + text + "\" does not fit Windows-1252"};
  }
  return qm::services::fkt_strtohex(bytes);
}

struct MessageFile {
  std::vector<std::string> sections;                                  // in table order
  std::map<std::string, std::map<std::int32_t, std::string>> values;  // section, key: hex text
};

std::vector<MessageFile> readTable(std::istream& in, std::size_t languages) {
  std::vector<MessageFile> files(languages);
  std::size_t lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    try {
      const std::vector<std::string> row = fields(line);
      if (row.size() != kLeadingFields + languages) {
        throw Fault{std::to_string(row.size()) + " fields, not " + std::to_string(kLeadingFields + languages)};
      }
      const std::string& section = row[0];
      const auto [first, last] = keyRange(row[1]);
      for (std::int32_t key = first; key <= last; ++key) {
        checkName(section, key, row[2]);
        for (std::size_t l = 0; l < languages; ++l) {
          MessageFile& file = files[l];
          if (!file.values.contains(section)) file.sections.push_back(section);
          if (!file.values[section].emplace(key, hexText(row[kLeadingFields + l], key)).second) {
            throw Fault{"key " + std::to_string(key) + " given twice"};
          }
        }
      }
    } catch (const Fault& fault) {
      throw Fault{"line " + std::to_string(lineNumber) + ": " + fault.text};
    }
  }
  return files;
}

void write(const MessageFile& file, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t s = 0; s < file.sections.size(); ++s) {
    if (s != 0) out << kLineEnd;
    out << '[' << file.sections[s] << ']' << kLineEnd;
    for (const auto& [key, hex] : file.values.at(file.sections[s])) out << key << '=' << hex << kLineEnd;
  }
  out.close();
  if (!out) throw Fault{"cannot write " + path};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qm_teal_messages <table> <program folder> <file>...\n");
    return 2;
  }
  try {
    std::ifstream table(argv[1]);
    if (!table) throw Fault{std::string("cannot read ") + argv[1]};
    const auto languages = static_cast<std::size_t>(argc - 3);
    const std::vector<MessageFile> files = readTable(table, languages);
    for (std::size_t l = 0; l < languages; ++l) write(files[l], std::string(argv[2]) + "/" + argv[3 + l]);
  } catch (const Fault& fault) {
    std::fprintf(stderr, "qm_teal_messages: %s: %s\n", argv[1], fault.text.c_str());
    return 1;
  }
  return 0;
}
