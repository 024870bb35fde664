// A page of the extender tests: a form carrying the form extender, added to
// an MDI area at a fixed design geometry, with the extender's Error events
// recorded.
#pragma once

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/controls/extender/uc_reri_form.h"

namespace qm::controls {

struct RaisedError {
  std::int32_t number;
  QString text;
};

struct ExtenderPage {
  static constexpr QRect kDesign{10, 10, 400, 300};  // the sub-window's geometry as designed

  // The extender reads `saved`, or starts as newly placed without it;
  // `configure` then sets properties before the page shows.
  ExtenderPage(QMdiArea& area, const ControlsEnvironment& environment, const char* name,
               const std::function<void(ucReriForm&)>& configure = {}, const PropertyBag* saved = nullptr) {
    form = new QWidget;
    form->setObjectName(name);
    extender = new ucReriForm(environment, form);
    errorConnection_ = QObject::connect(extender, &ucReriForm::Error, [this](std::int32_t& number, QString& text) {
      errors.push_back({number, text});
    });
    if (saved) {
      extender->ReadProperties(*saved);
    } else {
      extender->InitProperties();
    }
    if (configure) configure(*extender);
    subWindow = area.addSubWindow(form);
    subWindow->setGeometry(kDesign);
  }
  ~ExtenderPage() { QObject::disconnect(errorConnection_); }
  ExtenderPage(const ExtenderPage&) = delete;
  ExtenderPage& operator=(const ExtenderPage&) = delete;

  void show() {
    subWindow->show();
    QCoreApplication::processEvents();
  }

  QWidget* form;
  ucReriForm* extender;
  QMdiSubWindow* subWindow;
  std::vector<RaisedError> errors;

 private:
  QMetaObject::Connection errorConnection_;
};

}  // namespace qm::controls
