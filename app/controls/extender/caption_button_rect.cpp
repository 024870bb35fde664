/*
 * Computes where the extender's caption buttons sit on a sub-window's title bar. captionMetrics
 * reads the frame width, the title-bar height, and the close button's size for a normal and for a
 * tool title bar from the sub-window's style. GetButtonRect then steps whole button widths left
 * from the right edge and centres the button vertically in the caption band. It adds small offsets
 * for tool windows, resizable frames and a sunken client edge.
 */
#include "app/controls/extender/caption_button_rect.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace qm::controls {
namespace {

constexpr int kClientEdge = 2;  // the sunken edge's depth

QSize titleBarButton(const QMdiSubWindow& subWindow, Qt::WindowFlags flags) {
  QStyleOptionTitleBar option;
  option.initFrom(&subWindow);
  option.titleBarFlags = flags;
  option.subControls = QStyle::SC_All;
  const QStyle* style = subWindow.style();
  option.rect = QRect(0, 0, subWindow.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &subWindow));
  // The close button's size stands for the size of every button on that kind of title bar.
  return style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &subWindow).size();
}

}  // namespace

QRect GetButtonRect(const CaptionWindow& window, const CaptionMetrics& metrics, int index) {
  const int e = metrics.edgeWidth;
  const int f = metrics.edgeHeight;
  // A minimised tool window is measured with the full-size button.
  const bool small = window.toolWindow && !window.minimised;
  const QSize size = small ? metrics.smallButton : metrics.button;
  // Example: with e and f 4, a 16x14 button, a 300x200 window, client height 160, caption height
  // 22, index 4 and a thick frame, x is 300-74=226. m is (200-160-8-22)/2=5, and the step moves x
  // to 224. The result is QRect(225, 11, 16, 14).
  int x = window.window.width() - (2 * e + 2 + index * size.width());
  const int m = window.minimised
                    ? window.window.height() / 2 - size.height() / 2 - (f + 2)
                    : (window.window.height() - window.clientHeight - 2 * f - metrics.captionHeight) / 2;
  const int step = window.minimised ? 1 : window.thickFrame ? 2 : 1;
  // Buttons beyond the close button leave a gap after it: 2 pixels on a resizable frame, else 1.
  if (index > 1) x -= step;
  QRect rect(x + 1, f + 2 + m, size.width(), size.height());
  if (window.toolWindow) rect.adjust(1, 2, 0, 1);
  // A sunken client edge lifts the button by the edge's depth.
  if (window.clientEdge) rect.translate(0, -kClientEdge);
  return rect;
}

CaptionMetrics captionMetrics(const QMdiSubWindow& subWindow) {
  const QStyle* style = subWindow.style();
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &subWindow);
  const Qt::WindowFlags hints = subWindow.windowFlags() & ~Qt::WindowType_Mask;
  QStyleOptionTitleBar option;
  option.initFrom(&subWindow);
  option.titleBarFlags = hints | Qt::SubWindow;
  return CaptionMetrics{frame, frame, style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &subWindow),
                        titleBarButton(subWindow, hints | Qt::SubWindow), titleBarButton(subWindow, hints | Qt::Tool)};
}

}  // namespace qm::controls
