// Pixel and twip conversions for window layouts (1440 twips an inch).
#pragma once

namespace qm::services {

// The screen's resolution; the windowing layer sets it from the primary screen.
struct ScreenResolution {
  double dotsPerInchX = 96;
  double dotsPerInchY = 96;
};

double fkt_pixeltotwipsx(const ScreenResolution& screen, double pixels);
double fkt_pixeltotwipsy(const ScreenResolution& screen, double pixels);
double fkt_twipstopixelsx(const ScreenResolution& screen, double twips);
double fkt_twipstopixelsy(const ScreenResolution& screen, double twips);

}  // namespace qm::services
