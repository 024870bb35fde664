// The two builds of the parser: the Lumo library's and the Teal reader's.
// They differ in what they accept, in fixed record forms and in a few
// outputs; one parser reads both through this description.
#pragma once

#include <cstdint>

#include "readers/common/reader_profile.h"

namespace qm::readers::dataimage {

struct DataImageVariant {
  const ReaderProfile* profile;  // recorder time and text handling of the linking library
  bool acceptsKind70;            // image kind 0x70 ("upKR")
  std::uint16_t lastVersion;     // versions 16 to this one are accepted
  // Alarms always 64 bytes, messages always 68, batch always layout B and
  // groups always 52-byte records, whatever the block type says.
  bool fixedRecordForms;
  // The release-time filter of the alarm lists also applies to Lumo models.
  bool filtersLumoAlarms;
  // The Teal reader's additions: the batch number only with its valid byte,
  // the lost-information counts and the placeholder run. Without them the
  // counts are 0 and a placeholder run writes nothing.
  bool tealOutputs;
};

inline constexpr DataImageVariant kLumoVariant{&kLumoProfile, true, 16, false, true, false};
inline constexpr DataImageVariant kTealVariant{&kTealProfile, false, 18, true, false, true};

}  // namespace qm::readers::dataimage
