// The records the fake Lumo and Teal libraries hand out alike: the ones
// both real libraries read from the data image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::bindings::test {

struct FakeImageGroup {
  std::string name;
  std::int32_t members = 0;
};

struct FakeImageChannel {
  std::string name = "CH001", tag, unit;  // bytes as the library writes them
  std::int32_t flag = 1, decimals = 0, logScale = 0, scaleKind = 0, logLow = 0, logHigh = 0;
  std::uint32_t colour = 0;
  double scaleLow = 0, scaleHigh = 100;
  bool wide = false;  // the library then writes 32-bit entries, else 16-bit ones
  std::vector<std::int32_t> values{}, secondValues{};  // per record; second: display files
  std::vector<std::uint8_t> alarmBits{};               // per record, where the fake hands alarm bits out
};

struct FakeImageComment {
  std::string user, text;
  std::uint32_t seconds = 0;
  std::int32_t eighths = 0;
};

}  // namespace qm::bindings::test
