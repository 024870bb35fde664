/*
 * Page keeps its registered frames, the design size taken from the first of them, and an anchored
 * layout. load translates the page and runs its own Form_Load. On every resize the page re-anchors
 * its controls from the design size, fills the area below framesTop with its frames, and keeps its
 * sub-window maximised. Frames must be added before resizes for anchoring to happen at all.
 * Editing pages are found through the main window's page table.
 */
#include "app/pages/framework/page.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <cstdint>
#include <limits>

#include "app/controls/dialogs/close_button.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/services/forms/translate_form.h"
#include "app/services/helpers/twips.h"

namespace qm::pages {

Page::Page(PageServices& services, const QString& name, QWidget* parent)
    : QWidget(parent), services_(services), environment_(controls::controlsEnvironment(services.context)) {
  setObjectName(name);
}

void Page::load() {
  // Pending events run first, so the page appears before the slower translation.
  QCoreApplication::processEvents();
  services::sub_translateform(services_.context, *this, services_.context.options.language);
  setWindowTitle(QString());
  Form_Load();
  // A page opened while the run page converts saves nothing until the run ends.
  if (services_.conversionRunning) {
    for (auto* toolbar : findChildren<controls::ucToolbar*>()) toolbar->setEnabled(false);
  }
}

void Page::ShowFrame(const QString& name) {
  // Every frame whose name differs is hidden, so an unknown name hides them all.
  for (QWidget* frame : frames_) frame->setVisible(frame->objectName().compare(name, Qt::CaseInsensitive) == 0);
}

void Page::SizeFrames(int top, int left, int height, int width) {
  // A value such as 40000 twips, above 32767, moves no frame at all.
  for (const int value : {top, left, height, width}) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) return;
  }
  const QRect bounds = twipsRect(left, top, width, height);
  for (QWidget* frame : frames_) frame->setGeometry(bounds);
}

void Page::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Until a frame has set the design size, controls are not re-anchored.
  if (designSize_.isValid()) anchors_.ResizeControls(*this, size(), false, designSize_);
  const services::ScreenResolution& screen = services_.context.screen;
  const int top = framesTop();
  // Pixels go to twips here and back to pixels in SizeFrames, with rounding at each step.
  SizeFrames(qRound(services::fkt_pixeltotwipsy(screen, top)), 0,
             qRound(services::fkt_pixeltotwipsy(screen, height() - top)),
             qRound(services::fkt_pixeltotwipsx(screen, width())));
  if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && !window->isMaximized()) {
    window->showMaximized();
  }
}

void Page::addFrame(QWidget& frame) {
  // The first frame's design size is the page's: anchored controls grow
  // from there.
  if (frames_.empty()) {
    // The page starts at its first frame's size, the size anchoring measures from.
    designSize_ = frame.size();
    resize(designSize_);
  }
  frames_.push_back(&frame);
}

QRect Page::twipsRect(int left, int top, int width, int height) const {
  const services::ScreenResolution& screen = services_.context.screen;
  return QRect(qRound(services::fkt_twipstopixelsx(screen, left)), qRound(services::fkt_twipstopixelsy(screen, top)),
               qRound(services::fkt_twipstopixelsx(screen, width)), qRound(services::fkt_twipstopixelsy(screen, height)));
}

controls::ucReriForm* Page::addExtender(bool savePosition) {
  auto* extender = new controls::ucReriForm(environment_, this);
  extender->setObjectName("ucReriForm1");
  extender->InitProperties();
  extender->setUnit(1);
  extender->setSaveIn(2);
  extender->setSaveSize(true);
  extender->setSavePosition(savePosition);
  extender->setAutoResizeControls(false);
  return extender;
}

void Page::enableMainWindowClose(bool enable) const {
  if (services_.mainWindow) controls::EnableCloseButton(services_.mainWindow, enable);
}

void Page::setStatus(const QString& text) const {
  // Nothing happens when the main window is gone or is not frm_mdi_main.
  if (auto* window = qobject_cast<frm_mdi_main*>(services_.mainWindow.data())) window->SetStatusbar(text);
}

std::vector<EditingPage*> Page::loadedEditingPages(const char* form) {
  std::vector<EditingPage*> pages;
  auto* window = qobject_cast<frm_mdi_main*>(services_.mainWindow.data());
  if (!window) {
    // Outside a main window the match is case-sensitive, unlike loadedPages, which compares
    // lower-cased names.
    if (auto* self = dynamic_cast<EditingPage*>(this); self && objectName() == form) pages.push_back(self);
    return pages;
  }
  for (Page* page : window->pages().loadedPages(form)) {
    // Loaded pages that are not EditingPage are skipped.
    if (auto* editing = dynamic_cast<EditingPage*>(page)) pages.push_back(editing);
  }
  return pages;
}

}  // namespace qm::pages
