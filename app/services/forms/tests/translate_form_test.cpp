// Translating a small Qt form from a language file.
#include "app/services/forms/translate_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <memory>

#include "app/services/ini_registry/cls_ini.h"
#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

// The run page in miniature: a caption, single controls and a control array.
struct RunForm {
  // The three radio buttons share one object name and differ only by kControlIndexProperty, so
  // their keys become opt_mode(0) to opt_mode(2).
  RunForm() {
    form.setObjectName("frm_mdic_run");
    form.setWindowTitle("Konvertieren");
    convert->setObjectName("cmd_convert");
    convert->setToolTip("Dateien konvertieren");
    info->setObjectName("lbl_info");
    hint->setObjectName("lbl_hint");
    for (int i = 0; i < 3; ++i) {
      auto* option = new QRadioButton(QString("Modus %1").arg(i), &form);
      option->setObjectName("opt_mode");
      option->setProperty(kControlIndexProperty, i);
      modes.push_back(option);
    }
  }
  // form is declared first so the member initializers below can give it as parent; it then owns
  // and deletes those controls.
  QWidget form;
  QPushButton* convert = new QPushButton("Start", &form);
  QLabel* info = new QLabel("Bitte warten", &form);
  QLabel* hint = new QLabel("Hinweis", &form);
  std::vector<QRadioButton*> modes;
};

// The window caption's key is its current German title. lbl_hint's empty value blanks its text,
// and lbl_info's key sits in another form's section, so it must not reach this form.
constexpr char kEnglish[] =
    "[frm_mdic_run]\n"
    "Konvertieren=Convert\n"
    "cmd_convert.Caption=Run\n"
    "cmd_convert.ToolTipText=Convert the files\n"
    "opt_mode(2).Caption=Interval\n"
    "lbl_hint.Caption=\n"
    "[frm_mdic_home]\n"
    "lbl_info.Caption=Wrong form\n";

TEST(TranslateForm, CaptionControlsAndControlArray) {
  TestContext context;
  ASSERT_TRUE(platform::writeFileAtomically(context.folder() + "/english.lng", kEnglish));
  RunForm run;
  sub_translateform(*context, run.form, "english.lng");

  EXPECT_EQ("Convert", run.form.windowTitle());
  EXPECT_EQ("Run", run.convert->text());
  EXPECT_EQ("Convert the files", run.convert->toolTip());
  // lbl_info stays untranslated because its key exists only under frm_mdic_home.
  EXPECT_EQ("Bitte warten", run.info->text());
  // An empty value blanks the text instead of keeping it.
  EXPECT_EQ("", run.hint->text());
  EXPECT_EQ("Modus 0", run.modes[0]->text());
  EXPECT_EQ("Modus 1", run.modes[1]->text());
  // Only index 2 has a key, so the other members of the array keep their texts.
  EXPECT_EQ("Interval", run.modes[2]->text());

  // The bare file name became a full path in the context's folder, both in the options and in the
  // option file.
  const std::string language = context.folder() + "/english.lng";
  EXPECT_EQ(language, context->options.language);
  EXPECT_EQ(language, clsINI(context->program).GetKeyValue("file", "language", context->startup.optionfilepath));
}

// A missing language file keeps every text, still becomes the current language, and writes nothing
// to the error log.
TEST(TranslateForm, MissingFileKeepsTheTextsAndIsStillRemembered) {
  TestContext context;
  RunForm run;
  const std::string missing = context.folder() + "/sub/none.lng";
  sub_translateform(*context, run.form, missing);
  EXPECT_EQ("Konvertieren", run.form.windowTitle());
  EXPECT_EQ("Start", run.convert->text());
  EXPECT_EQ("Dateien konvertieren", run.convert->toolTip());
  EXPECT_EQ(missing, context->options.language);
  EXPECT_TRUE(context.errorLog().empty());
}

// A caption bar in miniature: a widget whose caption is a property.
class CaptionBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

 public:
  using QWidget::QWidget;
  // translate_form finds this getter through the declared Caption property, looked up by name.
  QString Caption() const { return caption_; }
  void setCaption(const QString& value) { caption_ = value; }

 private:
  QString caption_;
};

// The caption bar is translated through its property. lbl_patherrors has no Caption key, so only
// its tool tip changes.
TEST(TranslateForm, CaptionBarsThroughTheirCaptionProperty) {
  TestContext context;
  ASSERT_TRUE(platform::writeFileAtomically(context.folder() + "/english.lng",
                                            "[frm_mdic_home]\nlbl_appname.Caption=Quillmark converter\n"
                                            "lbl_patherrors.ToolTipText=Check the folders\n"));
  QWidget form;
  form.setObjectName("frm_mdic_home");
  auto* appName = new CaptionBar(&form);
  appName->setObjectName("lbl_appname");
  appName->setCaption("Quillmark");
  auto* pathErrors = new CaptionBar(&form);
  pathErrors->setObjectName("lbl_patherrors");
  pathErrors->setCaption("Bitte alle roten Felder prüfen!");
  auto* plain = new QWidget(&form);
  plain->setObjectName("lbl_appname");  // no caption of its own: nothing to set

  sub_translateform(*context, form, "english.lng");
  EXPECT_EQ("Quillmark converter", appName->Caption());
  EXPECT_EQ("Bitte alle roten Felder prüfen!", pathErrors->Caption());
  EXPECT_EQ("Check the folders", pathErrors->toolTip());
  // Setting Caption on a widget without that declared property would add a dynamic one; the check
  // proves none was added.
  EXPECT_FALSE(plain->property("Caption").isValid());
}

}  // namespace
}  // namespace qm::services

#include "translate_form_test.moc"
