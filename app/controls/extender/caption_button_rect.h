// Where the extender's caption buttons lie on the title bar of a form's
// window, counted from the right edge: the window's own close, maximise and
// minimise buttons are 1 to 3, the collapse button 4, the stay-on-top button 5.
#pragma once

#include <QRect>
#include <QSize>

class QMdiSubWindow;

namespace qm::controls {

enum CaptionButtonIndex : int { kCollapseButtonIndex = 4, kStayOnTopButtonIndex = 5 };

// The window the buttons are measured on.
struct CaptionWindow {
  QSize window;      // the whole window, frame and title bar included
  int clientHeight;  // the client area inside any sunken edge
  bool minimised;
  bool toolWindow;   // small title bar
  bool thickFrame;   // resizable border
  bool clientEdge;   // sunken edge inside the frame
};

// The style's sizes of a title bar.
struct CaptionMetrics {
  int edgeWidth;      // e: the frame's width
  int edgeHeight;     // f: the frame's height
  int captionHeight;  // c: the title bar's height
  QSize button;       // a title-bar button
  QSize smallButton;  // a title-bar button of a tool window
};

// The rectangle of button `index`, relative to the window's top-left corner.
QRect GetButtonRect(const CaptionWindow& window, const CaptionMetrics& metrics, int index);

// The metrics of the sub-window's style.
CaptionMetrics captionMetrics(const QMdiSubWindow& subWindow);

}  // namespace qm::controls
