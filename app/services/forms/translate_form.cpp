#include "app/services/forms/translate_form.h"

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include "app/services/ini_registry/ini_profile.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"

namespace qm::services {
namespace {

constexpr char kCaptionProperty[] = "Caption";

std::string utf8(const QString& text) { return text.toStdString(); }
QString qt(const std::string& text) { return QString::fromStdString(text); }

// A text property of a control: how to read it and how to set it.
struct Property {
  QString (*get)(QObject&);
  void (*set)(QObject&, const QString&);
};

// The caption of the kinds of control that have one; nothing for the others
// (a text box's text is the user's, not a caption).
std::optional<Property> captionOf(QObject& control) {
  if (qobject_cast<QLabel*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QLabel&>(o).text(); },
                    [](QObject& o, const QString& t) { static_cast<QLabel&>(o).setText(t); }};
  }
  if (qobject_cast<QAbstractButton*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QAbstractButton&>(o).text(); },
                    [](QObject& o, const QString& t) { static_cast<QAbstractButton&>(o).setText(t); }};
  }
  if (qobject_cast<QGroupBox*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QGroupBox&>(o).title(); },
                    [](QObject& o, const QString& t) { static_cast<QGroupBox&>(o).setTitle(t); }};
  }
  if (qobject_cast<QMenu*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QMenu&>(o).title(); },
                    [](QObject& o, const QString& t) { static_cast<QMenu&>(o).setTitle(t); }};
  }
  if (qobject_cast<QAction*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QAction&>(o).text(); },
                    [](QObject& o, const QString& t) { static_cast<QAction&>(o).setText(t); }};
  }
  // Controls of our own, such as the caption bars, publish theirs as a property.
  if (control.metaObject()->indexOfProperty(kCaptionProperty) >= 0) {
    return Property{[](QObject& o) { return o.property(kCaptionProperty).toString(); },
                    [](QObject& o, const QString& t) { o.setProperty(kCaptionProperty, t); }};
  }
  return std::nullopt;
}

std::optional<Property> toolTipOf(QObject& control) {
  if (qobject_cast<QWidget*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QWidget&>(o).toolTip(); },
                    [](QObject& o, const QString& t) { static_cast<QWidget&>(o).setToolTip(t); }};
  }
  if (qobject_cast<QAction*>(&control)) {
    return Property{[](QObject& o) { return static_cast<QAction&>(o).toolTip(); },
                    [](QObject& o, const QString& t) { static_cast<QAction&>(o).setToolTip(t); }};
  }
  return std::nullopt;
}

// Only a text that the file changes is set, so an action's tool tip keeps
// following its caption unless the file gives one.
void translate(QObject& control, const std::optional<Property>& property, const LanguageFile& language,
               const std::string& section, const std::string& key) {
  if (!property) return;
  const QString current = property->get(control);
  const QString translated = qt(language.text(section, key, utf8(current)));
  if (translated != current) property->set(control, translated);
}

// "<name>" or, for a member of a control array, "<name>(<index>)".
std::string keyBase(const QObject& control) {
  std::string base = utf8(control.objectName());
  const QVariant index = control.property(kControlIndexProperty);
  if (index.isValid()) base += "(" + std::to_string(index.toInt()) + ")";
  return base;
}

}  // namespace

void sub_translateform(ProgramContext& context, QWidget& form, const std::string& file) {
  try {
    const std::string path = languageFilePath(context.program, file);
    context.options.language = path;
    const LanguageFile language(path);
    const std::string section = utf8(form.objectName());

    const std::string caption = utf8(form.windowTitle());
    const std::string translated = language.text(section, caption, caption);
    if (translated != caption) form.setWindowTitle(qt(translated));

    for (QObject* control : form.findChildren<QObject*>()) {
      if (control->objectName().isEmpty()) continue;
      const std::string base = keyBase(*control);
      translate(*control, captionOf(*control), language, section, base + ".Caption");
      translate(*control, toolTipOf(*control), language, section, base + ".ToolTipText");
    }
    fkt_writeini(context.startup.optionfilepath, "file", "language", path);
  } catch (...) {
    // A translation that fails leaves the texts as they are.
  }
}

}  // namespace qm::services
