/*
 * Builds, reads and checks the registry value that protects the settings. passwordDigest draws a
 * random salt, hashes the password with libsodium's Argon2id, and writes the salt and then the
 * hash as 96 hexadecimal digits. protectionValue puts two clock-seconds digits in front of such a
 * field and a three-character end after it. readProtectionValue takes a stored value apart again,
 * and passwordMatches hashes an entered password with the stored salt and compares the result with
 * the stored hash. sub_saveprotection writes a composed value through the context's registry
 * store, and each hashing path starts libsodium first.
 */
#include "app/services/options/settings_protection.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "app/services/helpers/clock_text.h"
#include "app/services/program/program_context.h"

namespace qm::services {
namespace {

// Argon2id with a 16-byte salt and a 32-byte hash. The cost settings are part
// of what a stored value means: changing them fails every stored password.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr unsigned long long kOpsLimit = 2;
// 64 MiB per hash, spent on every digest and on every password check.
constexpr std::size_t kMemLimit = 64 * 1024 * 1024;
// crypto_pwhash reads crypto_pwhash_SALTBYTES bytes from the salt pointer, so the array has to be
// exactly that size.
static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);

constexpr std::size_t kSecondsDigits = 2;
constexpr std::string_view kProtectedEnd = "001";
constexpr std::string_view kUnprotectedEnd = "000";
constexpr std::size_t kEndLength = 3;
// Twenty '0' characters; the final '0' makes an empty stored value read as unprotected.
constexpr char kMissingValue[] = "00000000000000000000";
// 2 * (16 + 32) = 96 digits: 32 for the salt, then 64 for the hash.
constexpr std::size_t kHashTextLength = 2 * (kSaltBytes + kHashBytes);

using Salt = std::array<unsigned char, kSaltBytes>;
using Hash = std::array<unsigned char, kHashBytes>;

void initialiseSodium() {
  // sodium_init returns 1 when it has already run, and only a negative result is a failure, so
  // calling it before every hash is allowed.
  if (sodium_init() < 0) throw std::runtime_error("the password hash library cannot be started");
}

std::optional<Hash> hashOf(std::string_view password, const Salt& salt) {
  Hash hash{};
  if (crypto_pwhash(hash.data(), hash.size(), password.data(), password.size(), salt.data(), kOpsLimit, kMemLimit,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    // A nonzero result means the hash could not be computed, for example when the memory limit
    // cannot be met.
    return std::nullopt;
  }
  return hash;
}

template <std::size_t N>
std::string hexText(const std::array<unsigned char, N>& bytes) {
  // sodium_bin2hex writes 2N digits plus a terminating NUL, so the buffer has one extra character,
  // which pop_back removes.
  std::string text(2 * N + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.pop_back();
  return text;
}

// Exactly 2 * N hexadecimal digits, nothing else.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromHex(std::string_view text) {
  std::array<unsigned char, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // The size test runs first and rejects odd lengths; the `length` and `end` tests reject text
  // that hex2bin stopped reading early, since no characters are ignored.
  if (text.size() != 2 * N ||
      sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
      length != N || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

std::string secondsText(int clockSeconds) {
  char text[8];
  // Seconds are taken modulo 60 and padded to two digits: 7 gives "07", 65 gives "05".
  std::snprintf(text, sizeof text, "%02d", clockSeconds % 60);
  return text;
}

}  // namespace

std::optional<ProtectionState> readProtectionValue(const std::string& stored) {
  // Replacing an empty value also keeps value.back() from being called on an empty string.
  const std::string value = stored.empty() ? kMissingValue : stored;
  // Only the last character decides: "Error" and "17000" both read as unprotected.
  if (value.back() != '1') return ProtectionState{"0", {}, true};
  // A protected value must be 2 + 96 + 3 = 101 characters, so "001" ends in '1' but gives nothing.
  if (value.size() != kSecondsDigits + kHashTextLength + kEndLength) return std::nullopt;
  std::string hashText = value.substr(kSecondsDigits, kHashTextLength);
  // Only the hexadecimal form is checked here; the digits are kept as text for passwordMatches.
  if (!fromHex<kSaltBytes + kHashBytes>(hashText)) return std::nullopt;
  return ProtectionState{"1", std::move(hashText), false};
}

std::string passwordDigest(std::string_view password) {
  initialiseSodium();
  Salt salt{};
  randombytes_buf(salt.data(), salt.size());
  const auto hash = hashOf(password, salt);
  if (!hash) throw std::runtime_error("the password hash cannot be computed");
  // The salt comes first, because passwordMatches reads it from the first 32 digits.
  return hexText(salt) + hexText(*hash);
}

std::string protectionValue(int clockSeconds, const std::string& settingspassword, bool protectionOn) {
  // Example: (65, "ab12", true) gives "05" + "ab12" + "001" = "05ab12001".
  return secondsText(clockSeconds) + settingspassword + std::string(protectionOn ? kProtectedEnd : kUnprotectedEnd);
}

std::string protectedValue(std::string_view password, int clockSeconds) {
  return protectionValue(clockSeconds, passwordDigest(password), true);
}

std::string unprotectedValue(int clockSeconds) { return protectionValue(clockSeconds, {}, false); }

bool passwordMatches(const std::string& settingspassword, std::string_view entered) {
  const auto salt = fromHex<kSaltBytes>(std::string_view(settingspassword).substr(0, 2 * kSaltBytes));
  // The length test comes before substr(32), which would throw on a text shorter than 32
  // characters.
  const auto stored = settingspassword.size() == kHashTextLength
                          ? fromHex<kHashBytes>(std::string_view(settingspassword).substr(2 * kSaltBytes))
                          : std::nullopt;
  if (!salt || !stored) return false;
  initialiseSodium();
  const auto computed = hashOf(entered, *salt);
  // sodium_memcmp takes the same time whichever byte differs.
  return computed && sodium_memcmp(computed->data(), stored->data(), kHashBytes) == 0;
}

bool sub_saveprotection(ProgramContext& context, const std::string& settingspassword, bool protectionOn) {
  // The store rather than the registry routines, whose writes fail silently.
  platform::RegistryStore& store = *context.platformServices.registry;
  const int seconds = localCalendar(context.now()).tm_sec;
  // && stops after a failed createKey, so no write is tried under a missing key.
  return store.createKey(kProtectionKeyPath) &&
         store.writeValue(kProtectionKeyPath, kProtectionValueName,
                          protectionValue(seconds, settingspassword, protectionOn));
}

}  // namespace qm::services
