/*
 * Builds names from a prefix and random letters and digits drawn from the system random device,
 * and recognises names of that shape at the default length.
 */
#include "platform/held_files/random_name.h"

#include <mutex>
#include <random>

namespace qm::platform {
namespace {

constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string randomName(const std::string& prefix, int characters) {
  static std::mutex lock;
  static std::random_device source;
  // sizeof counts the closing NUL, so 62 characters give indices 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  std::string name = prefix;
  // The lock serialises draws from the shared static random device.
  const std::lock_guard<std::mutex> guard(lock);
  for (int i = 0; i < characters; ++i) name += kNameCharacters[pick(source)];
  return name;
}

bool isRandomName(const std::string& name, const std::string& prefix) {
  // A name made with more characters, such as 16, never matches.
  return name.size() == prefix.size() + kRandomCharacters && name.starts_with(prefix) &&
         name.find_first_not_of(kNameCharacters, prefix.size()) == std::string::npos;
}

}  // namespace qm::platform
