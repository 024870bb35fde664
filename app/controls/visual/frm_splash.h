// The splash window shown while the main window loads: it takes on the
// look of the screen beneath it, then wipes its picture in from both edges
// in a comb pattern.
#pragma once

#include <QImage>
#include <QWidget>

#include "app/controls/common/controls_environment.h"

namespace qm::controls {

class frm_Splash : public QWidget {
  Q_OBJECT

 public:
  explicit frm_Splash(const ControlsEnvironment& environment, QWidget* parent = nullptr);

  // Takes "splash.y" from the program folder (else the built-in picture),
  // sizes the window to it, centres it, shows it and wipes the picture in;
  // returns with the picture whole. Nothing fails to the caller.
  void Load();

  const QImage& picture() const { return picture_; }
  const QImage& surface() const { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage loadPicture() const;

  std::string programFolder_;
  QImage picture_;
  QImage surface_;  // what the window shows
};

}  // namespace qm::controls
