// The file side of the INI operations: reading, creating and rewriting INI
// files. A write is a read-modify-write under the file's lock, so a write by
// one program never loses a key that another program wrote meanwhile.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/services/ini_registry/ini_document.h"

namespace qm::services::ini {

// Opens the file for appending and closes it: a missing file is created
// empty. Throws std::system_error naming the file when that fails.
void ensureFile(const std::string& path);

// The file's document, after ensureFile; throws std::system_error when the
// file cannot be opened or read.
IniDocument readEnsured(const std::string& path);

// The file's document, or an empty one when the file cannot be read.
IniDocument readIfPresent(const std::string& path);

// Names and values that would change the layout of the file when written
// (line breaks anywhere, "]" in a section name, "=" in or "[" in front of a key name).
bool isWritableSection(std::string_view section);
bool isWritableKey(std::string_view key);
bool isWritableValue(std::string_view value);

// Applies the edit under the file's lock; false when the file cannot be written.
bool update(const std::string& path, const std::function<void(IniDocument&)>& edit);

// Key = value into [section]; false for a text that cannot be written or a file that cannot.
bool writeValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// At most `limit` bytes of the text, never ending inside a UTF-8 character.
std::string cutToBytes(std::string text, std::size_t limit);

}  // namespace qm::services::ini
