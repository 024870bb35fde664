// A page of the main window: a child form whose views are frames, shown one
// by one by name. Pages register their frames, since every QLabel is a
// QFrame too and the type alone cannot tell them.
#pragma once

#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/controls/common/controls_environment.h"
#include "app/controls/extender/anchored_layout.h"
#include "app/controls/extender/uc_reri_form.h"
#include "app/pages/framework/page_services.h"

namespace qm::pages {

class EditingPage;

class Page : public QWidget {
  Q_OBJECT

 public:
  // `name` is the page's form name, its object name.
  Page(PageServices& services, const QString& name, QWidget* parent = nullptr);

  // The load every page runs once when it is opened: pending events run, the
  // page is translated with the current language file, its caption emptied;
  // then the page's own steps.
  void load();

  // Shows the registered frame named `name` (any letter case) and hides the
  // others.
  virtual void ShowFrame(const QString& name);
  // Gives every registered frame these bounds in twips; a value beyond 16
  // bits leaves all frames as they are.
  void SizeFrames(int top, int left, int height, int width);

  // The loaded pages of that form (lower-case name) that edit settings;
  // outside a main window, this page stands for itself when it is one.
  std::vector<EditingPage*> loadedEditingPages(const char* form);

 protected:
  // The view `frame` is one of the frames ShowFrame switches; the first one
  // gives the page its design size.
  void addFrame(QWidget& frame);
  virtual void Form_Load() {}
  // The height in pixels above the frames: a page's own toolbar.
  virtual int framesTop() const { return 0; }

  // Places `control` in `parent` at a design place in twips, with its
  // anchoring tag.
  template <class Control>
  Control* place(Control* control, QWidget* parent, int left, int top, int width, int height,
                 const char* tag = nullptr) const {
    control->setParent(parent);
    control->setGeometry(twipsRect(left, top, width, height));
    if (tag) control->setProperty("Tag", QString::fromLatin1(tag));
    return control;
  }
  QRect twipsRect(int left, int top, int width, int height) const;
  // The page's form extender `ucReriForm1`: its size kept in the INI store
  // in twips. The page anchors its controls by their tags itself, measured
  // from its design size: a maximised page has no size of its own to start
  // from.
  controls::ucReriForm* addExtender(bool savePosition);
  // The main window's close command, where the page lives in one.
  void enableMainWindowClose(bool enable) const;
  // The main window's status bar, where the page lives in one; "" gives
  // back its usual text.
  void setStatus(const QString& text) const;
  // The frames fill the page below its toolbar, and the page its window's
  // area: it is maximised again whenever it is restored.
  void resizeEvent(QResizeEvent* event) override;

  PageServices& services_;
  // What the page's controls take from the program; they keep a reference.
  const controls::ControlsEnvironment environment_;

 private:
  std::vector<QWidget*> frames_;
  QSize designSize_;
  controls::AnchoredLayout anchors_;
};

// A page that edits settings: others save or reload it by name.
class EditingPage : public Page {
  Q_OBJECT

 public:
  using Page::Page;

  // Saves the page's settings behind the password gate; a refused password
  // reloads the page instead.
  virtual void sub_optionSave() = 0;
  // Reloads the option file and the page's controls from it.
  virtual void sub_optioncancel() = 0;
  // Writes the page's controls into the option file.
  virtual void fkt_saveoption() = 0;
  // The loaded options into the page's controls.
  virtual void fkt_loadoptionfileInForm() = 0;
  // Tells of folders and templates in the loaded options that name nothing.
  virtual void sub_checkallpath() = 0;

 protected:
  // The save as both editing pages run it, reported under `procedure`: the
  // password gate (a refused password reloads the page instead), then under
  // the hourglass `beforeWrite`, the write, the reload and the reload signal.
  void saveBehindPassword(const char* procedure, const std::function<void()>& beforeWrite);
  // The reload both editing pages run: the option file, then the page's
  // controls, then the path check, each step shown in the status bar.
  void reloadFromOptionFile();
};

}  // namespace qm::pages
