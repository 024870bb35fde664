// The settings protection: a registry value that says whether the settings
// are protected and holds the password's salted hash. Layout by position:
// two digits (the clock seconds when written, read by nobody), the salt and
// hash in hexadecimal digits, then "00" and "1" (protected) or "0".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::services {

struct ProgramContext;

inline constexpr char kProtectionKeyPath[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark";
inline constexpr char kProtectionValueName[] = "protection";

struct ProtectionState {
  std::string protectionflag;    // "1" protected, "0" not
  std::string settingspassword;  // the salt and hash text when protected
  bool settingsunlocked = true;
};

// The state a stored value gives: an empty value counts as twenty "0"
// characters, a value not ending in "1" (such as "Error", the registry's
// answer for an unreadable value) as not protected. Nothing for a value that
// ends in "1" but holds no salt and hash of the layout.
std::optional<ProtectionState> readProtectionValue(const std::string& stored);

// The password field of the value: a new random salt and the password's
// hash with it. Throws std::runtime_error when the hash cannot be computed
// (out of memory).
std::string passwordDigest(std::string_view password);
// The value of the clock seconds, a password field (empty without a
// password) and whether the settings are protected.
std::string protectionValue(int clockSeconds, const std::string& settingspassword, bool protectionOn);
// The value that protects the settings with a new random salt; throws as
// passwordDigest does.
std::string protectedValue(std::string_view password, int clockSeconds);
// The value that removes the protection; it holds no hash.
std::string unprotectedValue(int clockSeconds);

// True when the entered password gives the stored hash with the stored salt;
// compared in constant time. A malformed stored text never matches.
bool passwordMatches(const std::string& settingspassword, std::string_view entered);

// Writes the protection value of the password field and the flag under the
// current clock seconds, creating the key when it is missing. False when the
// store could not write it.
bool sub_saveprotection(ProgramContext& context, const std::string& settingspassword, bool protectionOn);

}  // namespace qm::services
