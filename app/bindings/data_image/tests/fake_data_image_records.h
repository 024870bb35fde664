// The records the fake Lumo and Teal libraries hand out alike: the ones
// both real libraries read from the data image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/core/tests/fake_library_outputs.h"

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

// A channel's flags, texts (in fields of the library's sizes) and decimals.
inline void putChannelHead(const FakeImageChannel& c, std::int32_t* flag1, std::int32_t* flag2, char* name,
                           std::size_t nameSize, char* tag, std::size_t tagSize, char* unit, std::size_t unitSize,
                           std::int32_t* decimals) {
  put(flag1, c.flag);
  put(flag2, c.flag);
  putTerminated(name, c.name, nameSize);
  putTerminated(tag, c.tag, tagSize);
  putTerminated(unit, c.unit, unitSize);
  put(decimals, c.decimals);
}

// A channel's scale and colour.
inline void putChannelScale(const FakeImageChannel& c, double* minimum, double* maximum, std::uint32_t* colour,
                            std::int32_t* logScale, std::int32_t* scaleType, std::int32_t* exponentLow,
                            std::int32_t* exponentHigh) {
  put(minimum, c.scaleLow);
  put(maximum, c.scaleHigh);
  put(colour, c.colour);
  put(logScale, c.logScale);
  put(scaleType, c.scaleKind);
  put(exponentLow, c.logLow);
  put(exponentHigh, c.logHigh);
}

// A batch comment, its texts in fields of the library's sizes.
inline void putComment(const FakeImageComment& c, char* user, std::size_t userSize, std::uint32_t* time,
                       std::int32_t* eighths, char* text, std::size_t textSize) {
  putTerminated(user, c.user, userSize);
  put(time, c.seconds);
  put(eighths, c.eighths);
  putTerminated(text, c.text, textSize);
}

}  // namespace qm::bindings::test
