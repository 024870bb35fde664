/*
 * Connects file paths to IniDocument: it reads a file into a document, checks names and values
 * before any write, and runs each edit as one locked read-modify-write through
 * platform::updateFileLocked. writeValue checks its texts with the isWritable functions first and
 * returns false without touching the file when any check fails.
 */
#include "app/services/ini_registry/ini_file_access.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/files/file_replace.h"

namespace qm::services::ini {
namespace {

// The explicit length keeps the NUL; a view built from the literal alone would end before it.
constexpr std::string_view kLineBreaks{"\r\n\0", 3};

bool hasLineBreak(std::string_view text) { return text.find_first_of(kLineBreaks) != std::string_view::npos; }

[[noreturn]] void throwFileError(int error, const std::string& path) {
  throw std::system_error(error, std::generic_category(), "INI file \"" + path + "\"");
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void ensureFile(const std::string& path) {
  // Append mode creates a missing file without truncating an existing one; a missing folder is not
  // created, so fopen fails there.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) throwFileError(errno, path);
  std::fclose(file);
}

IniDocument readEnsured(const std::string& path) {
  ensureFile(path);
  const auto text = platform::readWholeFile(path);
  // When errno is 0 the error is reported as EIO, so the exception still carries an error code.
  if (!text) throwFileError(errno ? errno : EIO, path);
  return IniDocument(*text);
}

IniDocument readIfPresent(const std::string& path) { return IniDocument(platform::readWholeFile(path).value_or("")); }

bool isWritableSection(std::string_view section) {
  return !hasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool isWritableKey(std::string_view key) {
  const auto first = key.find_first_not_of(" \t");
  // A key that starts with "[" after blanks would be read back as a section header.
  return !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
         (first == std::string_view::npos || key[first] != '[');
}

bool isWritableValue(std::string_view value) { return !hasLineBreak(value); }

bool update(const std::string& path, const std::function<void(IniDocument&)>& edit) {
  return platform::updateFileLocked(path, [&](const std::string& current) -> std::optional<std::string> {
    IniDocument document(current);
    edit(document);
    const std::string changed = document.text();
    // When the edit changes nothing, no new text is returned; the whole rebuilt text is compared
    // with the file's.
    if (changed == current) return std::nullopt;
    return changed;
  });
}

bool writeValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  if (!isWritableSection(section) || !isWritableKey(key) || !isWritableValue(value)) return false;
  return update(path, [&](IniDocument& document) { document.set(section, key, value); });
}

std::string cutToBytes(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back while the byte just past the cut is a continuation byte. With limit 699 and a
  // two-byte letter at bytes 698 and 699, text[699] is a continuation byte, so the cut lands at
  // 698.
  std::size_t end = limit;
  while (end > 0 && isContinuationByte(text[end])) --end;
  text.resize(end);
  return text;
}

}  // namespace qm::services::ini
