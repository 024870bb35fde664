// The form extender: a control that a form carries to limit, remember and lay
// out the form's window, to draw two extra caption buttons and a background
// gradient on it, and to raise the window events that a plain form lacks.
// Qt's events of the form and its frame stand in for the window messages.
#pragma once

#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/controls/common/controls_environment.h"
#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"
#include "app/controls/extender/anchored_layout.h"
#include "app/controls/extender/form_background.h"
#include "app/controls/extender/persistent_values.h"
#include "app/controls/extender/reri_form_errors.h"
#include "app/controls/extender/reri_form_properties.h"

class QMdiSubWindow;
class QScreen;
class QWidget;

namespace qm::controls {

class CaptionButton;

class ucReriForm : public QObject {
  Q_OBJECT

 public:
  // The extender of `form`, whose child it becomes; `environment` must
  // outlive it. Without a form it reports Error 1004 when it activates.
  ucReriForm(const ControlsEnvironment& environment, QWidget* form);
  ~ucReriForm() override;

  // A newly placed extender: every property at its default. It then
  // activates, as it does after ReadProperties, when Enabled.
  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // Sizes and positions read and write in the Unit (0 pixels, 1 twips).
  bool SavePosition() const { return properties_.SavePosition; }
  void setSavePosition(bool value) { properties_.SavePosition = value; }
  bool SaveSize() const { return properties_.SaveSize; }
  void setSaveSize(bool value) { properties_.SaveSize = value; }
  bool Enabled() const { return properties_.Enabled; }
  void setEnabled(bool value);
  std::int32_t FormMinWidth() const { return toUnit(properties_.FormMinWidth); }
  void setFormMinWidth(std::int32_t value);
  std::int32_t FormMinHeight() const { return toUnit(properties_.FormMinHeight); }
  void setFormMinHeight(std::int32_t value);
  std::int32_t FormMaxWidth() const { return toUnit(properties_.FormMaxWidth); }
  void setFormMaxWidth(std::int32_t value);
  std::int32_t FormMaxHeight() const { return toUnit(properties_.FormMaxHeight); }
  void setFormMaxHeight(std::int32_t value);
  std::int32_t FormMaxPosX() const { return toUnit(properties_.FormMaxPosX); }
  void setFormMaxPosX(std::int32_t value);
  std::int32_t FormMaxPosY() const { return toUnit(properties_.FormMaxPosY); }
  void setFormMaxPosY(std::int32_t value);
  bool AutoResizeControls() const { return properties_.AutoResizeControls; }
  void setAutoResizeControls(bool value) { properties_.AutoResizeControls = value; }
  bool AdditionalEvents() const { return properties_.AdditionalEvents; }
  void setAdditionalEvents(bool value) { properties_.AdditionalEvents = value; }
  std::int32_t SaveIn() const { return properties_.SaveIn; }
  void setSaveIn(std::int32_t value) { properties_.SaveIn = value; }
  bool StayOnTop() const { return properties_.StayOnTop; }
  void setStayOnTop(bool value);
  bool KeepAspectRatio() const { return properties_.KeepAspectRatio; }
  void setKeepAspectRatio(bool value) { properties_.KeepAspectRatio = value; }
  // Kept and saved; it never changes a setting of the desktop.
  std::int32_t FullDrag() const { return properties_.FullDrag; }
  void setFullDrag(std::int32_t value) { properties_.FullDrag = value; }
  bool CollapseButton() const { return properties_.CollapseButton; }
  void setCollapseButton(bool value);
  bool StayOnTopButton() const { return properties_.StayOnTopButton; }
  void setStayOnTopButton(bool value);
  std::int32_t CollapseSmallSize() const { return properties_.CollapseSmallSize; }
  void setCollapseSmallSize(std::int32_t value);
  std::int32_t BackgroundGradient() const { return properties_.BackgroundGradient; }
  void setBackgroundGradient(std::int32_t value);
  std::int32_t BG_Width() const { return toUnit(properties_.BG_Width); }
  void setBG_Width(std::int32_t value);
  std::int32_t BG_ColorChange() const;
  void setBG_ColorChange(std::int32_t value);
  OleColor BGColor1() const { return properties_.BGColor1; }
  void setBGColor1(OleColor value);
  OleColor BGColor2() const { return properties_.BGColor2; }
  void setBGColor2(OleColor value);
  OleColor BGColor3() const { return properties_.BGColor3; }
  void setBGColor3(OleColor value);
  std::int32_t Unit() const { return properties_.Unit; }
  void setUnit(std::int32_t value) { properties_.Unit = value; }
  bool FormSunken() const { return properties_.FormSunken; }
  void setFormSunken(bool value) { properties_.FormSunken = value; }
  std::int32_t MsgHandle() const { return properties_.MsgHandle; }
  void setMsgHandle(std::int32_t value) { properties_.MsgHandle = value; }

  // An information box with the extender's name and version.
  void Show_About();
  void ShowFormWithoutActivation();
  void PutFormOnTop();
  // -1 centres the normal, sizable frame in the work area (a child's in its
  // container's area); 0 or more fills that area less the gap (in the Unit).
  void CenterFormInWorkArea(std::int32_t lGapToEdges);
  // Removes the form's four stored values of position and size.
  void ResetPersistentSavedWindowPosition();
  static std::int16_t HiWord(std::int32_t dwValue);
  static std::int16_t LoWord(std::int32_t dwValue);

  // A text message from another program: with identifier MsgHandle (not 0),
  // the Windows-1252 bytes up to the first NUL raise ReceivedMessage.
  void ReceiveCopyData(std::int32_t id, std::string_view bytes);

 signals:
  void AppActivated();
  void AppDeactivated();
  void Error(std::int32_t& lErrNo, QString& sErrMsg);
  void FormCollapse(bool& flgShrink);
  void FormMoveSizeStart();
  void FormMoveSizeEnd();
  void FormMoving();
  void FormResizing(std::int32_t& edge);
  // 1 normal or minimised, 2 maximised.
  void FormSizeStatechanged(std::int32_t enWMSizeStateChange);
  void FormStayOnTop(bool& flgActiated);
  void MouseEntersForm();
  void MouseLeavesForm();
  void ReceivedMessage(QString& sMessage);
  void SystemColorChange(bool& flgEffectOfThemeChange);
  void ScreenResChanged(std::int32_t& NewWidth, std::int32_t& NewHeight, std::int32_t& NewColorDepth);
  void ThemeChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class GeometryGuard;

  // Runs the work of an event; a failure becomes the Error event (1000).
  void guarded(const char* procedure, const std::function<void()>& work);
  std::int32_t toUnit(std::int32_t pixels) const;
  std::int32_t fromUnit(std::int32_t value) const;
  void raiseError(const ReriFormError& error);

  void ActivateFunctions();
  void DeactivateFunctions();
  void applicationStateChanged(Qt::ApplicationState state);
  void screenChanged(const QScreen& screen, const QRect& geometry);
  void watchWindows();
  void applySizeLimits();
  void restoreSizeLimits();
  void ApplyStayOnTop(bool flag);
  void ApplyFormSunken();

  void frmParent_Load();
  void frmParent_QueryUnload();
  void restorePosition();
  void restoreSize();
  void moveOrSizeFrame(const QRect& rect);
  std::string persistentKey(const char* valueName) const;

  void formEvent(QEvent* event);
  void frameEvent(QEvent* event);
  void windowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
  void frameResized();
  void sizingStep();
  void ResizeControls(QSize reference = {});

  void DrawCaptionButtons();
  void ToggleCollapse();
  void toggleStayOnTop();
  void activateFrame();

  void PaintBackground(bool clear);
  void paintSunkenEdge();

  const ControlsEnvironment& environment_;
  QPointer<QWidget> form_;
  ReriFormProperties properties_;
  PersistentValues persistent_;
  AnchoredLayout layout_;

  bool frmParent_ = false;  // the form's Show and Close reach the extender
  bool hooked_ = false;     // the form's other events do
  bool loaded_ = false;
  std::vector<QPointer<QObject>> watched_;
  QPointer<QWidget> limitedFrame_;
  QSize ownMinimum_, ownMaximum_;
  std::vector<QMetaObject::Connection> connections_;
  bool applicationActive_ = false;

  bool wasMaximised_ = false;
  Qt::WindowStates sizeState_;  // minimised, maximised or neither
  bool themeChanged_ = false;
  bool mouseInside_ = false;
  bool adjusting_ = false;  // the extender itself moves or sizes the frame
  bool dragging_ = false;   // a left press on the sub-window's own frame
  bool moveSizeStarted_ = false;
  QRect pressRect_, stepRect_;

  bool sunkenApplied_ = false;
  QMargins ownMargins_;

  bool collapsed_ = false;
  std::int32_t fullHeight_ = 0;  // twips
  QPointer<QMdiSubWindow> buttonsOwner_;
  QPointer<CaptionButton> collapseButton_, stayOnTopButton_;

  FormBackground background_;
};

}  // namespace qm::controls
