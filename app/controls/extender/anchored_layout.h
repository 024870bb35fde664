// The anchored layout of a form's controls: a control whose "Tag" property
// ends in "|" and two letters follows the form's growth since the first
// layout: L moves it with the right edge, M by half, R widens it; T moves it
// with the bottom edge, C by half, B heightens it. Always computed from the
// geometry the controls had at the first layout, so it never drifts.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace qm::controls {

class AnchoredLayout {
 public:
  // Lays out the form's controls for the parent's size `parentSize`
  // (pixels). The first layout records the controls and takes `reference`
  // as the size they were placed for; a side of it that is 0 or less means
  // the current size on that side. Nothing
  // happens while the parent is minimised or after a layout at the same size.
  void ResizeControls(const QWidget& form, QSize parentSize, bool minimised, QSize reference = {});

 private:
  struct Record {
    QPointer<QWidget> control;
    QRect geometry;
  };

  bool initialised_ = false;
  std::vector<Record> records_;
  QSize reference_;
  QSize last_;
};

}  // namespace qm::controls
