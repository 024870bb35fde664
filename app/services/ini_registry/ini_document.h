// The text of one INI file and the edits the INI class makes to it.
// Section and key names match without regard to letter case, the first
// match counts; blanks around names and values are not part of them; a
// value in one pair of double quotes is given without them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::services {

class IniDocument {
 public:
  explicit IniDocument(std::string_view text);
  std::string text() const;

  // The value as read (unquoted), or nothing for a missing section or key.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Key names of the section in file order; nothing when the section is missing.
  std::optional<std::vector<std::string>> keys(std::string_view section) const;
  std::vector<std::string> sections() const;

  // Replaces the value of the first matching key in place, else adds the key
  // as the last line of its section, else adds the section at the end.
  void set(std::string_view section, std::string_view key, std::string_view value);
  void removeKey(std::string_view section, std::string_view key);
  void removeSection(std::string_view section);
  // Moves the value whole to the new key name; a missing key gives the new
  // key an empty value. A new name that differs only in letter case respells the key.
  void renameKey(std::string_view section, std::string_view currentKey, std::string_view newKey);
  // Moves every key to the new section name, then removes the old section; a
  // section without keys is only removed. A new name that differs only in
  // letter case respells the section.
  void renameSection(std::string_view currentSection, std::string_view newSection);

 private:
  struct Range {
    std::size_t header;
    std::size_t end;  // one past the section's last line
  };
  std::optional<Range> findSection(std::string_view section) const;
  std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
  // The value text of a key line as stored, quotes kept.
  std::string storedValue(std::size_t line) const;

  std::vector<std::string> lines_;
  std::string lineEnd_ = "\n";
  std::string byteOrderMark_;
};

}  // namespace qm::services
