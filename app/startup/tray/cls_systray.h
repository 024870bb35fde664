// One icon in the notification area for a window (its source window): its
// picture and tooltip, put in and taken out, and the mouse actions on it as
// signals. Qt reports four actions: a click raises LButtonUp, a double-click
// LButtonDblClk (after the default double-click action), the context request
// RButtonUp and a middle click MButtonUp; the other five signals keep their
// place but are never raised.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

class QMenu;

namespace qm::startup {

class cls_SysTray : public QObject {
  Q_OBJECT

 public:
  // The notification area shows no more of a tooltip than this.
  static constexpr int kShownToolTipLength = 63;

  explicit cls_SysTray(QObject* parent = nullptr);

  // The text last set, uncut.
  const QString& ToolTip() const { return toolTip_; }
  void setToolTip(const QString& text) { ChangeToolTip(text); }
  QIcon Icon() const { return trayIcon_.icon(); }
  void setIcon(const QIcon& icon) { ChangeIcon(icon); }
  // True from the start: a double-click first brings the source window back
  // and takes the icon away.
  bool DefaultDblClk() const { return defaultDblClk_; }
  void setDefaultDblClk(bool on) { defaultDblClk_ = on; }
  QWidget* SourceWindow() const { return sourceWindow_; }
  void setSourceWindow(QWidget* window) { sourceWindow_ = window; }

  void RemoveFromSysTray();
  void IconInSysTray();
  // Puts the icon in and hides the source window, and with it its taskbar button.
  void MinToSysTray();
  // Used also when the icon is put in later.
  void ChangeIcon(const QIcon& icon);
  // Shows the first kShownToolTipLength characters; a minimized source
  // window takes the text as its caption too.
  void ChangeToolTip(const QString& text);

  // The menu that the context request opens beside RButtonUp.
  void setContextMenu(QMenu* menu) { trayIcon_.setContextMenu(menu); }
  bool inSysTray() const { return trayIcon_.isVisible(); }
  // The icon as Qt has it, whose activations this class turns into signals.
  QSystemTrayIcon& trayIcon() { return trayIcon_; }

 signals:
  void LButtonDblClk();
  void LButtonDown();
  void LButtonUp();
  void RButtonDblClk();
  void RButtonDown();
  void RButtonUp();
  void MButtonDblClk();
  void MButtonDown();
  void MButtonUp();

 private:
  void activated(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon trayIcon_;
  QString toolTip_;
  QPointer<QWidget> sourceWindow_;
  bool defaultDblClk_ = true;
  // Set while a signal is handled: an action on the icon meanwhile (a menu
  // or a modal dialog opened by the handler is up) is dropped.
  bool busy_ = false;
};

}  // namespace qm::startup
