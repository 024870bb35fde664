// Sets an environment variable for one test and restores it afterwards.
// Setting TZ also re-reads the time-zone rules.
#pragma once

#include <optional>
#include <string>

namespace qm::testsupport {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value);

  std::string name_;
  std::optional<std::string> previous_;
};

// Time-zone rules in POSIX form, needing no zone database.
inline constexpr const char* kZoneUtc = "UTC0";
inline constexpr const char* kZoneCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace qm::testsupport
