/*
 * Creates a caption bar as a gradient line in the bold heading font, with white text. The colours
 * are given as OLE values, and the caller places the bar.
 */
#include "app/pages/framework/caption_bar.h"

#include "app/controls/visual/b8_grad_line.h"

namespace qm::pages {

QFont headingFont() {
  QFont font("Tahoma");
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

controls::b8GradLine* captionBar(const services::ScreenResolution& screen, const char* name, const char* caption) {
  auto* line = new controls::b8GradLine(screen);
  line->setObjectName(name);
  line->setFont(headingFont());
  line->setColor1(controls::OleColor(0x9C5A1F));  // the maker's blue
  line->setColor2(controls::OleColor(0xFFFFFF));
  line->setForeColor(controls::OleColor(0xFFFFFF));
  line->setCaption(caption);
  return line;
}

}  // namespace qm::pages
