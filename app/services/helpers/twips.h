// Pixel to twip conversion for window layouts (1440 twips an inch).
#pragma once

namespace qm::services {

// The screen's resolution; the windowing layer sets it from the primary screen.
struct ScreenResolution {
  double dotsPerInchX = 96;
  double dotsPerInchY = 96;
};

double fkt_pixeltotwipsx(const ScreenResolution& screen, double pixels);
double fkt_pixeltotwipsy(const ScreenResolution& screen, double pixels);

}  // namespace qm::services
