// The recorder file families and the upper-case file extensions that name
// them, in the order the conversion entry compares them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

enum class RecorderFamily { Vel, Sorrel, Teal, QN, Lumo };

inline constexpr std::size_t kRecorderFamilyCount = 5;

struct FamilyExtension {
  std::string_view extension;  // upper case, without the dot
  RecorderFamily family;
};

inline constexpr std::array<FamilyExtension, 12> kFamilyExtensions = {{
    {"VEV", RecorderFamily::Vel},
    {"VDS", RecorderFamily::Vel},
    {"VSE", RecorderFamily::Sorrel},
    {"VSD", RecorderFamily::Sorrel},
    {"VAE", RecorderFamily::Sorrel},
    {"VAD", RecorderFamily::Sorrel},
    {"VBD", RecorderFamily::Teal},
    {"VBE", RecorderFamily::Teal},
    {"QND", RecorderFamily::QN},
    {"QNS", RecorderFamily::QN},
    {"LEV", RecorderFamily::Lumo},
    {"LDS", RecorderFamily::Lumo},
}};

// The extension of the path's file name in lower case; throws
// std::invalid_argument when the name has none.
std::string sourceExtension(const std::string& path);

// The family of an extension in any letter case; nothing for another file.
std::optional<RecorderFamily> familyOfExtension(std::string_view extension);

}  // namespace qm::engine
