/*
 * Converts pixels to twips and back per axis with the screen's dots per inch and 1440 twips an
 * inch, so at 96 dots per inch one pixel is 15 twips.
 */
#include "app/services/helpers/twips.h"

namespace qm::services {
namespace {

constexpr double kTwipsPerInch = 1440;

}  // namespace

double fkt_pixeltotwipsx(const ScreenResolution& screen, double pixels) {
  return pixels * kTwipsPerInch / screen.dotsPerInchX;
}

double fkt_pixeltotwipsy(const ScreenResolution& screen, double pixels) {
  return pixels * kTwipsPerInch / screen.dotsPerInchY;
}

double fkt_twipstopixelsx(const ScreenResolution& screen, double twips) {
  return twips * screen.dotsPerInchX / kTwipsPerInch;
}

double fkt_twipstopixelsy(const ScreenResolution& screen, double twips) {
  return twips * screen.dotsPerInchY / kTwipsPerInch;
}

}  // namespace qm::services
