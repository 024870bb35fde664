#include "app/pages/framework/page.h"

#include <QCoreApplication>

#include "app/services/forms/translate_form.h"

namespace qm::pages {

Page::Page(PageServices& services, const QString& name, QWidget* parent) : QWidget(parent), services_(services) {
  setObjectName(name);
}

void Page::load() {
  QCoreApplication::processEvents();
  services::sub_translateform(services_.context, *this, services_.context.options.language);
  setWindowTitle(QString());
  Form_Load();
}

void Page::ShowFrame(const QString& name) {
  for (QWidget* frame : frames_) frame->setVisible(frame->objectName().compare(name, Qt::CaseInsensitive) == 0);
}

void Page::addFrame(QWidget& frame) { frames_.push_back(&frame); }

}  // namespace qm::pages
