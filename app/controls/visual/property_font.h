// Fonts as the saved settings keep them and as the widgets use them. A font
// the system lacks is substituted by the font system.
#pragma once

#include <QFont>

#include "app/controls/common/property_bag.h"

namespace qm::controls {

QFont toQFont(const PropertyFont& font);
PropertyFont fromQFont(const QFont& font);

}  // namespace qm::controls
