// The pages' caption bars: white bold "Tahoma" 8.25 on the maker's blue,
// fading to white.
#pragma once

#include <QFont>

namespace qm::controls {
class b8GradLine;
}
namespace qm::services {
struct ScreenResolution;
}

namespace qm::pages {

QFont headingFont();

// A caption bar named `name` showing `caption`.
controls::b8GradLine* captionBar(const services::ScreenResolution& screen, const char* name, const char* caption);

}  // namespace qm::pages
