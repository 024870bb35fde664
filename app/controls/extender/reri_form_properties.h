// The saved settings of the form extender, kept as the extender holds them:
// sizes and positions in pixels whatever the Unit, under their keys with
// their defaults in the form's property bag.
#pragma once

#include <cstdint>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"
#include "app/services/helpers/twips.h"

namespace qm::controls {

struct ReriFormProperties {
  bool SavePosition = false;
  bool SaveSize = false;
  bool Enabled = true;
  std::int32_t FormMinWidth = 0;  // pixels; 0 = no limit
  std::int32_t FormMinHeight = 0;
  std::int32_t FormMaxWidth = 0;
  std::int32_t FormMaxHeight = 0;
  std::int32_t FormMaxPosX = 0;  // pixels; stored only
  std::int32_t FormMaxPosY = 0;
  bool AutoResizeControls = true;
  bool AdditionalEvents = true;
  std::int32_t SaveIn = 1;  // 1 user settings, 2 INI file, any other nowhere
  bool StayOnTop = false;
  bool KeepAspectRatio = false;
  std::int32_t FullDrag = 0;  // stored only
  bool CollapseButton = false;
  bool StayOnTopButton = false;
  std::int32_t CollapseSmallSize = 0;  // in the Unit it was written in
  std::int32_t BackgroundGradient = 0;
  std::int32_t BG_Width = 0;        // pixels
  std::int32_t BG_ColorChange = 0;  // a percentage, or minus a height in pixels
  OleColor BGColor1{0xFFFFFF};
  OleColor BGColor2{0xFFFFFF};
  OleColor BGColor3{0xFFFFFF};
  std::int32_t Unit = 0;  // 0 pixels, 1 twips
  bool FormSunken = false;
  std::int32_t MsgHandle = 0;

  // Missing keys take the defaults above.
  void read(const PropertyBag& bag);
  // Values equal to the defaults are left out.
  void write(PropertyBag& bag) const;
};

// Pixels given in `unit` (0 pixels, 1 twips by the horizontal factor, any
// other unit 0), rounded half to even; and back.
std::int32_t pixelsToUnit(std::int32_t unit, const services::ScreenResolution& screen, std::int32_t pixels);
std::int32_t unitToPixels(std::int32_t unit, const services::ScreenResolution& screen, std::int32_t value);

}  // namespace qm::controls
