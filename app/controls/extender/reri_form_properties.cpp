/*
 * Reads and writes the extender's settings to a property bag through three tables. Each table
 * pairs a bag key with a pointer to a member of ReriFormProperties, one table per value type. Both
 * directions take their defaults from a default-constructed ReriFormProperties, so the struct's
 * initialisers are the single source of defaults. The file also converts between pixels and the
 * Unit setting.
 */
#include "app/controls/extender/reri_form_properties.h"

#include "app/controls/common/round_half_even.h"

namespace qm::controls {
namespace {

// A bag key and the member it fills, used through properties.*member.
template <class T>
struct Field {
  const char* key;
  T ReriFormProperties::*member;
};

using P = ReriFormProperties;

// Bag keys match the member names except BGWidth and BGColorChange, whose members carry an
// underscore.
constexpr Field<bool> kBooleans[] = {
    {"SavePosition", &P::SavePosition},
    {"SaveSize", &P::SaveSize},
    {"Enabled", &P::Enabled},
    {"AutoResizeControls", &P::AutoResizeControls},
    {"AdditionalEvents", &P::AdditionalEvents},
    {"StayOnTop", &P::StayOnTop},
    {"KeepAspectRatio", &P::KeepAspectRatio},
    {"CollapseButton", &P::CollapseButton},
    {"StayOnTopButton", &P::StayOnTopButton},
    {"FormSunken", &P::FormSunken},
};

constexpr Field<std::int32_t> kNumbers[] = {
    {"FormMinWidth", &P::FormMinWidth},
    {"FormMinHeight", &P::FormMinHeight},
    {"FormMaxWidth", &P::FormMaxWidth},
    {"FormMaxHeight", &P::FormMaxHeight},
    {"FormMaxPosX", &P::FormMaxPosX},
    {"FormMaxPosY", &P::FormMaxPosY},
    {"SaveIn", &P::SaveIn},
    {"FullDrag", &P::FullDrag},
    {"CollapseSmallSize", &P::CollapseSmallSize},
    {"BackgroundGradient", &P::BackgroundGradient},
    {"BGWidth", &P::BG_Width},
    {"BGColorChange", &P::BG_ColorChange},
    {"Unit", &P::Unit},
    {"MsgHandle", &P::MsgHandle},
};

constexpr Field<OleColor> kColors[] = {
    {"BGColor1", &P::BGColor1},
    {"BGColor2", &P::BGColor2},
    {"BGColor3", &P::BGColor3},
};

template <class T, std::size_t N>
void readFields(const Field<T> (&fields)[N], const PropertyBag& bag, P& properties) {
  // A fresh default object supplies each member's default value.
  const P defaults;
  for (const Field<T>& field : fields) {
    // A key missing from the bag takes the member's default.
    properties.*field.member = bag.ReadProperty(field.key, defaults.*field.member);
  }
}

template <class T, std::size_t N>
void writeFields(const Field<T> (&fields)[N], PropertyBag& bag, const P& properties) {
  const P defaults;
  // The default is passed with each value so the bag can leave out values equal to it.
  for (const Field<T>& field : fields) bag.WriteProperty(field.key, properties.*field.member, defaults.*field.member);
}

}  // namespace

void ReriFormProperties::read(const PropertyBag& bag) {
  readFields(kBooleans, bag, *this);
  readFields(kNumbers, bag, *this);
  readFields(kColors, bag, *this);
}

void ReriFormProperties::write(PropertyBag& bag) const {
  writeFields(kBooleans, bag, *this);
  writeFields(kNumbers, bag, *this);
  writeFields(kColors, bag, *this);
}

std::int32_t pixelsToUnit(std::int32_t unit, const services::ScreenResolution& screen, std::int32_t pixels) {
  switch (unit) {
    case 0: return pixels;
    // Twips use the horizontal factor for both directions and are rounded half to even.
    case 1: return roundHalfEven(services::fkt_pixeltotwipsx(screen, pixels));
    // Any unit other than 0 or 1 converts to 0.
    default: return 0;
  }
}

std::int32_t unitToPixels(std::int32_t unit, const services::ScreenResolution& screen, std::int32_t value) {
  switch (unit) {
    case 0: return value;
    case 1: return roundHalfEven(services::fkt_twipstopixelsx(screen, value));
    default: return 0;
  }
}

}  // namespace qm::controls
