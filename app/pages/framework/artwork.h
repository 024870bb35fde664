// The program's pictures that the windows share: the toolbar strip
// "TB_BITMAP", eleven 24 x 24 images on a magenta mask, built into the
// program as a resource.
#pragma once

#include <QImage>
#include <QPixmap>

namespace qm::pages {

inline constexpr int kToolbarImageSize = 24;
inline constexpr int kToolbarMaskColor = 0xFF00FF;  // 0xBBGGRR, transparent

// Indexes into the strip.
enum ToolbarImage : int {
  kImageOpen = 0,
  kImageSave = 1,
  kImageExport = 2,
  kImageProgramSettings = 3,
  kImageDataOptions = 4,
  kImageHome = 5,
  kImageHelp = 6,
  kImageLock = 7,
  kImageLanguage = 8,
  kImageConvert = 9,
  kImageInformation = 10,
};
inline constexpr int kToolbarImageCount = 11;

// The strip, empty when the resource is missing.
QImage toolbarStrip();
// One image of the strip with its mask applied, empty when it is missing.
QPixmap toolbarPicture(int index);

}  // namespace qm::pages
