/*
 * Implements the form extender, a QObject child of its form that works through event filters on
 * the form, its frame and its top window. ActivateFunctions installs the watches, the
 * application-state and screen connections, the size limits, the stay-on-top state and the caption
 * buttons; DeactivateFunctions takes them back. The first Show runs the load step: the start-up
 * show state, the sunken edge, and the restored position and size. Close saves position and size
 * in twips through PersistentValues under keys built from the form's object name. The adjusting_
 * flag set by GeometryGuard keeps the extender's own geometry changes out of the user-sizing path,
 * and failures in handlers go out as Error events.
 */
#include "app/controls/extender/uc_reri_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <exception>
#include <functional>
#include <qdrawutil.h>

#include "app/controls/common/round_half_even.h"
#include "app/controls/extender/caption_button.h"
#include "app/controls/extender/caption_button_rect.h"
#include "app/controls/extender/form_frame.h"
#include "app/controls/extender/keep_aspect.h"
#include "platform/text/code_page.h"

namespace qm::controls {
namespace {

constexpr int kSunkenEdge = 2;                // pixels of the sunken client edge
constexpr std::int32_t kSunkenCollapse = 30;  // twips a sunken form collapses to
constexpr const char* kMovedWhileNotNormal = "A form can't be moved or sized while minimized or maximized";

// The show state of the form for the show value of the start.
int GetStartupShowState(std::int32_t showValue) {
  // Maps a start-up show value to the states frmParent_Load acts on: 0 hides, 2 and 6 minimise, 3
  // maximises, and the rest leave the frame alone. Example: 7 gives 6, which minimises.
  switch (showValue) {
    case 0: return 0;
    case 2:
    case 6: return 2;
    case 3: return 3;
    case 4:
    case 8: return 4;
    case 7: return 6;
    default: return 1;  // 1, 5, 10, and 9 or any value the table lacks: normal
  }
}

// Turns a caught exception into text for an Error event; an exception not derived from
// std::exception gives "Unknown error".
std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& known) {
    return known.what();
  } catch (...) {
    return "Unknown error";
  }
}

// These group the corner edges with their sides, so sizingStep can take each dragged side from the
// current rectangle.
bool leftEdge(int edge) { return edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft; }
bool rightEdge(int edge) { return edge == kEdgeRight || edge == kEdgeTopRight || edge == kEdgeBottomRight; }
bool topEdge(int edge) { return edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight; }
bool bottomEdge(int edge) { return edge == kEdgeBottom || edge == kEdgeBottomLeft || edge == kEdgeBottomRight; }

// Active and other flags are dropped, so only minimised, maximised and full-screen changes count
// as a size-state change.
Qt::WindowStates sizeState(Qt::WindowStates state) {
  return state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

}  // namespace

// Marks the frame's geometry changes that the extender itself makes, so that
// they are not taken for the user's.
class ucReriForm::GeometryGuard {
 public:
  // The earlier value is restored, so a guard inside another guard does not clear the outer one's
  // flag on exit.
  explicit GeometryGuard(ucReriForm& owner) : owner_(owner), was_(owner.adjusting_) { owner_.adjusting_ = true; }
  ~GeometryGuard() { owner_.adjusting_ = was_; }
  GeometryGuard(const GeometryGuard&) = delete;
  GeometryGuard& operator=(const GeometryGuard&) = delete;

 private:
  ucReriForm& owner_;
  bool was_;
};

// As a child of the form, the extender is deleted with it. Persistent-value failures are routed to
// the Error signal.
ucReriForm::ucReriForm(const ControlsEnvironment& environment, QWidget* form)
    : QObject(form),
      environment_(environment),
      form_(form),
      persistent_(environment, [this](const ReriFormError& error) { raiseError(error); }) {}

ucReriForm::~ucReriForm() {
  // The form may be going too: only the watches are taken back.
  for (const QPointer<QObject>& object : watched_) {
    // QPointer skips objects already destroyed.
    if (object) object->removeEventFilter(this);
  }
}

// Values pass through in the caller's Unit, while properties_ holds pixels.
std::int32_t ucReriForm::toUnit(std::int32_t pixels) const {
  return pixelsToUnit(properties_.Unit, environment_.screen, pixels);
}

std::int32_t ucReriForm::fromUnit(std::int32_t value) const {
  return unitToPixels(properties_.Unit, environment_.screen, value);
}

void ucReriForm::raiseError(const ReriFormError& error) {
  std::int32_t number = error.number;
  QString text = QString::fromStdString(error.text);
  emit Error(number, text);
}

// ---- saved settings and properties

void ucReriForm::InitProperties() {
  // Enabled defaults to true, so resetting the properties activates the extender.
  properties_ = ReriFormProperties{};
  if (properties_.Enabled) ActivateFunctions();
}

void ucReriForm::ReadProperties(const PropertyBag& bag) {
  properties_.read(bag);
  // Activation and deactivation run only when the stored state and the hooked state disagree.
  if (properties_.Enabled && !hooked_) {
    ActivateFunctions();
  } else if (!properties_.Enabled && hooked_) {
    DeactivateFunctions();
  }
}

void ucReriForm::WriteProperties(PropertyBag& bag) const { properties_.write(bag); }

// The new value is compared with the stored Enabled and saved only after acting on it.
void ucReriForm::setEnabled(bool value) {
  if (value && !properties_.Enabled) {
    ActivateFunctions();
  } else if (!value && properties_.Enabled) {
    DeactivateFunctions();
  }
  properties_.Enabled = value;
}

void ucReriForm::setFormMinWidth(std::int32_t value) {
  if (value < 0) return;
  // A value of 0 removes this limit; applySizeLimits then falls back to the frame's own limit.
  properties_.FormMinWidth = fromUnit(value);
  applySizeLimits();
}

void ucReriForm::setFormMinHeight(std::int32_t value) {
  if (value < 0) return;
  properties_.FormMinHeight = fromUnit(value);
  applySizeLimits();
}

void ucReriForm::setFormMaxWidth(std::int32_t value) {
  // A value that converts below the current minimum is ignored. Example: with a minimum of 200
  // pixels, neither 150 nor 0 is taken.
  if (value < 0 || fromUnit(value) < properties_.FormMinWidth) return;
  properties_.FormMaxWidth = fromUnit(value);
  applySizeLimits();
}

void ucReriForm::setFormMaxHeight(std::int32_t value) {
  if (value < 0 || fromUnit(value) < properties_.FormMinHeight) return;
  properties_.FormMaxHeight = fromUnit(value);
  applySizeLimits();
}

void ucReriForm::setFormMaxPosX(std::int32_t value) {
  if (value >= 0) properties_.FormMaxPosX = fromUnit(value);
}

void ucReriForm::setFormMaxPosY(std::int32_t value) {
  if (value >= 0) properties_.FormMaxPosY = fromUnit(value);
}

void ucReriForm::setStayOnTop(bool value) {
  properties_.StayOnTop = value;
  ApplyStayOnTop(value);
}

void ucReriForm::setCollapseButton(bool value) {
  properties_.CollapseButton = value;
  DrawCaptionButtons();
}

void ucReriForm::setStayOnTopButton(bool value) {
  properties_.StayOnTopButton = value;
  DrawCaptionButtons();
}

void ucReriForm::setCollapseSmallSize(std::int32_t value) {
  // Kept in the caller's Unit without conversion; ToggleCollapse converts it when it is used.
  if (value >= 0) properties_.CollapseSmallSize = value;
}

void ucReriForm::setBackgroundGradient(std::int32_t value) {
  properties_.BackgroundGradient = value;
  // A new gradient mode starts from a cleared picture, while width, colour and position changes
  // paint over the existing one.
  PaintBackground(true);
}

void ucReriForm::setBG_Width(std::int32_t value) {
  if (value < 0) return;
  properties_.BG_Width = fromUnit(value);
  PaintBackground(true);
}

std::int32_t ucReriForm::BG_ColorChange() const {
  // A negative value is a height in pixels and is converted to the Unit; a percentage is returned
  // as stored.
  return properties_.BG_ColorChange < 0 ? toUnit(properties_.BG_ColorChange) : properties_.BG_ColorChange;
}

void ucReriForm::setBG_ColorChange(std::int32_t value) {
  properties_.BG_ColorChange = value < 0 ? fromUnit(value) : value;
  PaintBackground(false);
}

void ucReriForm::setBGColor1(OleColor value) {
  properties_.BGColor1 = value;
  PaintBackground(false);
}

void ucReriForm::setBGColor2(OleColor value) {
  properties_.BGColor2 = value;
  PaintBackground(false);
}

void ucReriForm::setBGColor3(OleColor value) {
  properties_.BGColor3 = value;
  PaintBackground(false);
}

// ---- methods

void ucReriForm::Show_About() {
  QMessageBox::information(form_, QStringLiteral("ucReriForm"), QStringLiteral("ucReriForm\nVersion 1.02"));
}

void ucReriForm::ShowFormWithoutActivation() {
  if (!frmParent_ || !form_) return;
  QWidget* frame = formFrame(*form_);
  QMdiSubWindow* subWindow = subWindowFrame(*form_);
  QMdiArea* area = subWindow ? subWindow->mdiArea() : nullptr;
  if (area == nullptr) {
    // Outside an MDI area, the frame shows without taking activation.
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    frame->show();
    return;
  }
  // The area activates a sub-window that shows; the active one is given back.
  const QPointer<QMdiSubWindow> active = area->activeSubWindow();
  subWindow->show();
  if (active && active != subWindow) area->setActiveSubWindow(active);
}

void ucReriForm::PutFormOnTop() {
  if (!frmParent_ || !form_) return;
  QWidget* frame = formFrame(*form_);
  frame->raise();
  if (QMdiSubWindow* subWindow = subWindowFrame(*form_); subWindow && subWindow->mdiArea()) {
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
  } else {
    frame->activateWindow();
  }
}

void ucReriForm::CenterFormInWorkArea(std::int32_t lGapToEdges) {
  // -1 asks for centring; anything below -1 is ignored.
  if (!frmParent_ || !form_ || lGapToEdges < -1) return;
  QWidget& frame = *formFrame(*form_);
  // A fixed-size frame, or one that is minimised or maximised, is left where it is.
  if (!isSizable(frame) || frameState(frame) != FrameState::Normal) return;
  QRect workArea;
  if (frame.isWindow()) {
    if (frame.screen() == nullptr) return;
    workArea = frame.screen()->availableGeometry();
  } else {
    // A child frame is placed inside its parent's rectangle, in the parent's coordinates.
    workArea = QRect(QPoint(0, 0), frame.parentWidget()->size());  // the container's area
  }
  const std::int32_t gap = lGapToEdges == -1 ? -1 : fromUnit(lGapToEdges);
  // A gap wider than the work area plus 30 pixels is ignored.
  if (gap > workArea.width() + 30) return;

  QRect rect = windowRect(frame);
  if (gap == -1) {
    // Example: a 1920x1040 work area at the origin and an 800x600 frame put the frame at (560,
    // 220).
    rect.moveTopLeft(QPoint(roundHalfEven(workArea.width() / 2.0 - rect.width() / 2.0 + workArea.left()),
                            roundHalfEven(workArea.height() / 2.0 - rect.height() / 2.0 + workArea.top())));
  } else {
    // With a gap, the frame fills the work area less the gap on each side; a gap of 20 on
    // 1920x1040 gives (20, 20, 1880x1000).
    rect = QRect(workArea.left() + gap, workArea.top() + gap, workArea.width() - 2 * gap,
                 workArea.height() - 2 * gap);
  }
  {
    const GeometryGuard guard(*this);
    setWindowRect(frame, rect);
  }
  // The move and resize events that result are handled now, while the call is still on the stack.
  QCoreApplication::processEvents();
}

void ucReriForm::ResetPersistentSavedWindowPosition() {
  for (const char* name : {"FormPosX", "FormPosY", "FormWidth", "FormHeight"}) {
    // These are the same four keys that frmParent_QueryUnload saves, deleted from the current
    // SaveIn store.
    persistent_.PersistentValueDelete(properties_.SaveIn, persistentKey(name));
  }
}

std::int16_t ucReriForm::HiWord(std::int32_t dwValue) {
  // The upper 16 bits as a signed number. Example: 0x0001FFFF gives 1 here and -1 from LoWord.
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(dwValue) >> 16);
}

std::int16_t ucReriForm::LoWord(std::int32_t dwValue) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(dwValue) & 0xFFFF);
}

void ucReriForm::ReceiveCopyData(std::int32_t id, std::string_view bytes) {
  // Only data whose id equals a non-zero MsgHandle is taken, and only while hooked.
  if (!hooked_ || properties_.MsgHandle == 0 || id != properties_.MsgHandle) return;
  guarded("ReceiveCopyData", [&] {
    QString message =
        QString::fromStdString(platform::toUtf8(bytes.substr(0, bytes.find('\0')), platform::CodePage::Windows1252));
    emit ReceivedMessage(message);
  });
}

// ---- activation

void ucReriForm::ActivateFunctions() {
  if (!form_) {
    raiseError(reriFormError(kReriNoParentForm, "Can't get reference to parent form", "ActivateFunctions"));
    return;
  }
  try {
    // frmParent_ is not cleared again by DeactivateFunctions, so the form methods keep working
    // after deactivation.
    frmParent_ = true;
    hooked_ = true;
    watchWindows();
    // The state at activation is stored so the first change is compared against it.
    applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connections_.push_back(
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
          guarded("applicationStateChanged", [&] { applicationStateChanged(state); });
        }));
    // Only the screen the form is on at activation is watched for geometry changes.
    if (QScreen* screen = form_->screen()) {
      connections_.push_back(connect(screen, &QScreen::geometryChanged, this, [this, screen](const QRect& geometry) {
        guarded("geometryChanged", [&] { screenChanged(*screen, geometry); });
      }));
    }
    applySizeLimits();
    ApplyStayOnTop(properties_.StayOnTop);
    DrawCaptionButtons();
  } catch (...) {
    // Any failure during activation is reported as kReriActivateFailed.
    raiseError(reriFormError(kReriActivateFailed, failureText(std::current_exception()), "ActivateFunctions"));
  }
}

void ucReriForm::applicationStateChanged(Qt::ApplicationState state) {
  const bool active = state == Qt::ApplicationActive;
  // Repeated reports of the same state are dropped.
  if (active == applicationActive_) return;
  applicationActive_ = active;
  // The state is tracked even while AdditionalEvents is off, so turning it on later does not emit
  // a stale change.
  if (!properties_.AdditionalEvents) return;
  if (active) {
    emit AppActivated();
  } else {
    emit AppDeactivated();
  }
}

void ucReriForm::screenChanged(const QScreen& screen, const QRect& geometry) {
  if (properties_.AdditionalEvents) {
    std::int32_t width = geometry.width();
    std::int32_t height = geometry.height();
    std::int32_t depth = screen.depth();
    emit ScreenResChanged(width, height, depth);
  }
  // Button rectangles come from style metrics, so they are placed again.
  DrawCaptionButtons();
}

void ucReriForm::DeactivateFunctions() {
  if (hooked_) {
    hooked_ = false;
    // Only the signal connections go; the event filters stay, and eventFilter checks hooked_
    // before acting on frame and window events.
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    connections_.clear();
    restoreSizeLimits();
    DrawCaptionButtons();
  }
  // Stay-on-top is taken off the frame even when not hooked, while the StayOnTop property keeps
  // its value.
  if (properties_.StayOnTop) ApplyStayOnTop(false);
}

// The form, its frame and the top window, whose theme changes arrive there.
// Watches already in place stay, as this runs inside their events.
void ucReriForm::watchWindows() {
  if (!form_) return;
  // The form, its frame and its window may be the same object; the check against kept installs
  // each object once.
  const std::vector<QObject*> wanted{form_.data(), formFrame(*form_), form_->window()};
  std::vector<QPointer<QObject>> kept;
  for (const QPointer<QObject>& object : watched_) {
    if (!object) continue;
    if (std::find(wanted.begin(), wanted.end(), object.data()) == wanted.end()) {
      object->removeEventFilter(this);
    } else {
      kept.push_back(object);
    }
  }
  for (QObject* object : wanted) {
    if (std::find(kept.begin(), kept.end(), object) != kept.end()) continue;
    object->installEventFilter(this);
    kept.emplace_back(object);
    // A newly watched frame resets the last seen size state, so its first state change compares
    // against its own state.
    if (object == wanted[1]) sizeState_ = sizeState(formFrame(*form_)->windowState());  // a new frame
  }
  watched_ = std::move(kept);
}

void ucReriForm::applySizeLimits() {
  if (!hooked_ || !form_) return;
  QWidget* frame = formFrame(*form_);
  // On a new frame, the old one gets its own limits back and the new frame's own limits are saved
  // first.
  if (frame != limitedFrame_) {
    restoreSizeLimits();
    limitedFrame_ = frame;
    ownMinimum_ = frame->minimumSize();
    ownMaximum_ = frame->maximumSize();
  }
  const ReriFormProperties& p = properties_;
  // A limit of 0 keeps the frame's own value on that side.
  frame->setMinimumSize(p.FormMinWidth != 0 ? p.FormMinWidth : ownMinimum_.width(),
                        p.FormMinHeight != 0 ? p.FormMinHeight : ownMinimum_.height());
  frame->setMaximumSize(p.FormMaxWidth != 0 ? p.FormMaxWidth : ownMaximum_.width(),
                        p.FormMaxHeight != 0 ? p.FormMaxHeight : ownMaximum_.height());
}

void ucReriForm::restoreSizeLimits() {
  if (!limitedFrame_) return;
  limitedFrame_->setMinimumSize(ownMinimum_);
  limitedFrame_->setMaximumSize(ownMaximum_);
  limitedFrame_ = nullptr;
}

void ucReriForm::ApplyStayOnTop(bool flag) {
  if (!frmParent_ || !form_) return;
  // FormStayOnTop is emitted on every call, even when the flag does not change.
  emit FormStayOnTop(flag);
  QWidget* frame = formFrame(*form_);
  if (frame->isWindow() || subWindowFrame(*form_) != nullptr) {
    // When the flag already matches, nothing changes, which also avoids a hide and show.
    if (frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == flag) return;
    const bool visible = frame->isVisible();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, flag);
    if (visible) frame->show();  // a window hides when its flags change
  } else if (flag) {
    // A plain child has no stay-on-top flag; it is raised once among its siblings.
    frame->raise();
  }
}

void ucReriForm::ApplyFormSunken() {
  if (properties_.FormSunken && !sunkenApplied_) {
    ownMargins_ = form_->contentsMargins();
    // The margins grow by the edge's width on every side so the form's contents clear the painted
    // edge; the form's own margins are saved for restoring.
    form_->setContentsMargins(ownMargins_ + QMargins(kSunkenEdge, kSunkenEdge, kSunkenEdge, kSunkenEdge));
  } else if (!properties_.FormSunken && sunkenApplied_) {
    form_->setContentsMargins(ownMargins_);
  }
  sunkenApplied_ = properties_.FormSunken;
  form_->update();
}

// ---- load and unload of the form

void ucReriForm::frmParent_Load() {
  try {
    QWidget& frame = *formFrame(*form_);
    const bool window = frame.isWindow() || subWindowFrame(*form_) != nullptr;
    switch (GetStartupShowState(environment_.startupShowValue)) {
      case 0:
        // Hidden once its show has run to the end.
        QTimer::singleShot(0, &frame, [&frame] { frame.hide(); });
        break;
      case 2:
      case 6:
        // Other state bits are kept; maximised is swapped for minimised.
        if (window) frame.setWindowState((frame.windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
      case 3:
        if (window) frame.setWindowState((frame.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        // The next normal-size resize then lays out the controls again.
        wasMaximised_ = true;
        break;
      default:
        break;
    }
    ApplyFormSunken();
    // Position is restored before size, each only when its property asks for it.
    if (properties_.SavePosition) restorePosition();
    if (properties_.SaveSize) restoreSize();
  } catch (...) {
    raiseError(reriFormError(kReriLoadFailed, failureText(std::current_exception()), "frmParent_Load"));
  }
}

void ucReriForm::restorePosition() {
  const QWidget& frame = *formFrame(*form_);
  QRect rect = windowRect(frame);
  // A -1 default marks a missing value. Each axis is applied on its own; moveOrSizeFrame throws
  // when the frame is not normal, and frmParent_Load reports that as kReriLoadFailed.
  const std::int32_t left = persistent_.PersistentValueLoad(properties_.SaveIn, persistentKey("FormPosX"), -1);
  if (left >= 0) {
    rect.moveLeft(roundHalfEven(services::fkt_twipstopixelsx(environment_.screen, left)));
    moveOrSizeFrame(rect);
  }
  const std::int32_t top = persistent_.PersistentValueLoad(properties_.SaveIn, persistentKey("FormPosY"), -1);
  if (top >= 0) {
    rect.moveTop(roundHalfEven(services::fkt_twipstopixelsy(environment_.screen, top)));
    moveOrSizeFrame(rect);
  }
}

void ucReriForm::restoreSize() {
  const QWidget& frame = *formFrame(*form_);
  const FrameState state = frameState(frame);
  if (state != FrameState::Normal && state != FrameState::Maximised) {
    // A minimised frame is reported as kReriNotSizeable and nothing is restored.
    raiseError(reriFormError(kReriNotSizeable, "Form' s WindowState not set to a sizeable value", "frmParent_Load"));
    return;
  }
  QRect rect = windowRect(frame);
  QSize placedFor;  // the size the controls were placed for, on each side restored
  const std::int32_t width = persistent_.PersistentValueLoad(properties_.SaveIn, persistentKey("FormWidth"), -1);
  // A width of 0 is not restored, whereas a position of 0 is.
  if (width > 0) {
    placedFor.setWidth(rect.width());
    rect.setWidth(roundHalfEven(services::fkt_twipstopixelsx(environment_.screen, width)));
    moveOrSizeFrame(rect);
  }
  const std::int32_t height = persistent_.PersistentValueLoad(properties_.SaveIn, persistentKey("FormHeight"), -1);
  if (height > 0) {
    placedFor.setHeight(rect.height());
    rect.setHeight(roundHalfEven(services::fkt_twipstopixelsy(environment_.screen, height)));
    moveOrSizeFrame(rect);
  }
  // A side not restored keeps its layout (whatever AutoResizeControls says).
  if (placedFor.width() > 0 || placedFor.height() > 0) ResizeControls(placedFor);
}

void ucReriForm::moveOrSizeFrame(const QRect& rect) {
  QWidget& frame = *formFrame(*form_);
  // The exception reaches the caller's catch and is reported there.
  if (frameState(frame) != FrameState::Normal) throw std::runtime_error(kMovedWhileNotNormal);
  const GeometryGuard guard(*this);
  // The guard keeps this change out of frameResized's sizing path.
  setWindowRect(frame, rect);
}

void ucReriForm::frmParent_QueryUnload() {
  try {
    const QWidget& frame = *formFrame(*form_);
    // Only a normal-size frame is saved, so closing while minimised or maximised keeps the earlier
    // values.
    if (frameState(frame) != FrameState::Normal) return;
    const QRect rect = windowRect(frame);
    const services::ScreenResolution& screen = environment_.screen;
    if (properties_.SavePosition) {
      persistent_.PersistentValueSave(properties_.SaveIn, persistentKey("FormPosX"),
                                      roundHalfEven(services::fkt_pixeltotwipsx(screen, rect.left())));
      persistent_.PersistentValueSave(properties_.SaveIn, persistentKey("FormPosY"),
                                      roundHalfEven(services::fkt_pixeltotwipsy(screen, rect.top())));
    }
    if (properties_.SaveSize) {
      persistent_.PersistentValueSave(properties_.SaveIn, persistentKey("FormWidth"),
                                      roundHalfEven(services::fkt_pixeltotwipsx(screen, rect.width())));
      persistent_.PersistentValueSave(properties_.SaveIn, persistentKey("FormHeight"),
                                      roundHalfEven(services::fkt_pixeltotwipsy(screen, rect.height())));
    }
  } catch (...) {
    raiseError(reriFormError(kReriUnloadFailed, failureText(std::current_exception()), "frmParent_QueryUnload"));
  }
}

std::string ucReriForm::persistentKey(const char* valueName) const {
  // Example: a form named "Main" uses "Main-FormPosX". Forms with the same object name share their
  // values.
  return form_->objectName().toStdString() + "-" + valueName;
}

// ---- events of the form and its frame

void ucReriForm::guarded(const char* procedure, const std::function<void()>& work) {
  try {
    // Every handler runs through this, so no exception reaches Qt's event dispatch; each one
    // becomes kReriEventFailed with the procedure's name.
    work();
  } catch (...) {
    raiseError(reriFormError(kReriEventFailed, failureText(std::current_exception()), procedure));
  }
}

bool ucReriForm::eventFilter(QObject* watched, QEvent* event) {
  if (!form_) return false;
  guarded("eventFilter", [&] {
    // One object can be form, frame and window at once; the checks are independent, so one event
    // may reach more than one handler.
    if (watched == form_) formEvent(event);
    if (hooked_ && watched == formFrame(*form_)) frameEvent(event);
    if (hooked_ && watched == form_->window() && event->type() == QEvent::ThemeChange) {
      themeChanged_ = true;
      emit ThemeChange();
    }
  });
  // Events are never consumed; the form and its frame still receive them.
  return false;
}

void ucReriForm::formEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // loaded_ makes the load step run on the first Show only; watches and limits are taken again
      // because the frame may only now be in place.
      if (!loaded_) {
        loaded_ = true;
        watchWindows();
        applySizeLimits();
        frmParent_Load();
      }
      if (hooked_) {
        PaintBackground(false);
        DrawCaptionButtons();
      }
      break;
    case QEvent::Close:
      frmParent_QueryUnload();
      break;
    case QEvent::ParentChange:
      watchWindows();
      applySizeLimits();
      DrawCaptionButtons();
      break;
    case QEvent::Paint:
      // The sunken edge is drawn only while ApplyFormSunken has reserved margins for it.
      if (sunkenApplied_) paintSunkenEdge();
      break;
    case QEvent::Resize:
      if (hooked_) PaintBackground(false);
      break;
    case QEvent::Enter:
      // mouseInside_ stops repeated enter events; the matching Leave is handled on the frame.
      if (hooked_ && properties_.AdditionalEvents && !mouseInside_) {
        mouseInside_ = true;
        emit MouseEntersForm();
      }
      break;
    case QEvent::ApplicationPaletteChange:
      if (hooked_) {
        // A ThemeChange seen on the window just before marks this palette change as its effect;
        // the mark is used once.
        bool effectOfThemeChange = themeChanged_;
        themeChanged_ = false;
        emit SystemColorChange(effectOfThemeChange);
        // The saved palette is refreshed first so the background repaints on the new back colour.
        background_.applicationPaletteChanged(*form_);
        PaintBackground(false);
      }
      break;
    default:
      break;
  }
}

void ucReriForm::frameEvent(QEvent* event) {
  QWidget& frame = *formFrame(*form_);
  const bool subWindow = subWindowFrame(*form_) != nullptr;
  switch (event->type()) {
    case QEvent::WindowStateChange:
      windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState(), frame.windowState());
      break;
    case QEvent::Resize:
      frameResized();
      break;
    case QEvent::Move: {
      const auto* move = static_cast<QMoveEvent*>(event);
      // The first move during a press opens the move-and-size span.
      if (dragging_ && !moveSizeStarted_) {
        moveSizeStarted_ = true;
        if (properties_.AdditionalEvents) emit FormMoveSizeStart();
      }
      if (move->pos() != move->oldPos() && properties_.AdditionalEvents) emit FormMoving();
      // Outside a drag, the step rectangle follows moves, so the next sizing step compares from
      // the new place.
      if (!dragging_) stepRect_.moveTopLeft(windowRect(frame).topLeft());
      break;
    }
    case QEvent::MouseButtonPress:
      // A press on the sub-window's own title bar or border: the window
      // manager of the area may move or size it from here.
      if (subWindow && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only a sub-window gets this press; pressRect_ keeps the rectangle from where the area
        // sizes it.
        dragging_ = true;
        moveSizeStarted_ = false;
        pressRect_ = stepRect_ = windowRect(frame);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (dragging_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        dragging_ = false;
        // The end event is emitted only when a start was emitted for this press.
        if (moveSizeStarted_ && properties_.AdditionalEvents) emit FormMoveSizeEnd();
        moveSizeStarted_ = false;
      }
      break;
    case QEvent::Leave:
      if (mouseInside_) {
        mouseInside_ = false;
        if (properties_.AdditionalEvents) emit MouseLeavesForm();
      }
      break;
    case QEvent::StyleChange:
      DrawCaptionButtons();
      break;
    default:
      break;
  }
}

void ucReriForm::windowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
  if ((oldState & Qt::WindowActive) != (newState & Qt::WindowActive)) {
    // A change of activation takes back a pushed look.
    for (CaptionButton* button : {collapseButton_.data(), stayOnTopButton_.data()}) {
      // Both buttons are released, so neither keeps a pushed look after activation changes.
      if (button) button->setDown(false);
    }
  }
  // The area may tell one change more than once, so the state last seen counts.
  if (sizeState(newState) != sizeState_) {
    sizeState_ = sizeState(newState);
    const bool maximised = frameState(*formFrame(*form_)) == FrameState::Maximised;
    // Leaving maximised then lays out the controls again, but only when automatic layout is on.
    if (maximised && properties_.AutoResizeControls) wasMaximised_ = true;
    // The event reports 2 for maximised and 1 for any other state, minimised included.
    if (properties_.AdditionalEvents) emit FormSizeStatechanged(maximised ? 2 : 1);
  }
  DrawCaptionButtons();
}

void ucReriForm::frameResized() {
  QWidget& frame = *formFrame(*form_);
  // Resizes made under GeometryGuard skip the sizing and layout path.
  if (!adjusting_) {
    switch (frameState(frame)) {
      case FrameState::Maximised:
        if (properties_.AutoResizeControls) {
          wasMaximised_ = true;
          ResizeControls();
        }
        break;
      case FrameState::Normal:
        // The first normal-size resize after maximising lays out the controls again and clears the
        // flag.
        if (wasMaximised_ && properties_.AutoResizeControls) {
          ResizeControls();
          wasMaximised_ = false;
        } else if (dragging_ || (frame.isWindow() && frame.isVisible())) {
          sizingStep();
        }
        break;
      case FrameState::Minimised:
        break;
    }
  }
  // Outside a drag, the step rectangle tracks the frame, so the next step measures from here.
  if (!dragging_) stepRect_ = windowRect(frame);
  DrawCaptionButtons();
}

// One step of the user's sizing: the edge from the sides that moved, the
// event, equal change of width and height when asked, and the layout.
void ucReriForm::sizingStep() {
  QWidget& frame = *formFrame(*form_);
  const QRect current = windowRect(frame);
  if (dragging_ && !moveSizeStarted_) {
    moveSizeStarted_ = true;
    if (properties_.AdditionalEvents) emit FormMoveSizeStart();
  }
  // The area sizes a sub-window from its rectangle at the press; a window
  // from its rectangle before this step.
  const int movedEdge = sizingEdge(dragging_ ? pressRect_ : stepRect_, current);
  if (movedEdge != 0) {
    // The step as the user asked for it: the dragged sides moved, the others
    // where this step found them.
    QRect proposed = stepRect_;
    // Example: a rectangle spanning x 100 to 499, dragged by the right edge to 520, gives a
    // proposal with right 520 and the other sides unchanged.
    if (leftEdge(movedEdge)) proposed.setLeft(current.left());
    if (rightEdge(movedEdge)) proposed.setRight(current.right());
    if (topEdge(movedEdge)) proposed.setTop(current.top());
    if (bottomEdge(movedEdge)) proposed.setBottom(current.bottom());

    std::int32_t edge = movedEdge;
    if (properties_.AdditionalEvents) emit FormResizing(edge);
    if (properties_.KeepAspectRatio) {
      // Example: a right edge moved out 20 lowers the bottom by 20 from where this step found it.
      const QRect adjusted = keepAspect(edge, stepRect_, proposed);
      // The change is applied only when it differs from the frame's rectangle, under the guard, so
      // it does not start another sizing step.
      if (adjusted != current) {
        const GeometryGuard guard(*this);
        setWindowRect(frame, adjusted);
      }
    }
    // A first layout measures from the size before this step.
    if (properties_.AutoResizeControls) ResizeControls(stepRect_.size());
  }
  // Reread after a possible aspect adjustment, so the next step measures from the rectangle
  // actually set.
  stepRect_ = windowRect(frame);
}

void ucReriForm::ResizeControls(QSize reference) {
  const QWidget& frame = *formFrame(*form_);
  // The layout gets the form, the frame's current outer size, whether it is minimised, and the
  // size the controls were placed for.
  layout_.ResizeControls(*form_, windowRect(frame).size(), frameState(frame) == FrameState::Minimised, reference);
}

// ---- caption buttons

void ucReriForm::DrawCaptionButtons() {
  QMdiSubWindow* subWindow = form_ ? subWindowFrame(*form_) : nullptr;
  // On a new or lost sub-window, the old buttons, children of the old one, are deleted and made
  // again on demand.
  if (subWindow != buttonsOwner_) {
    delete collapseButton_;
    delete stayOnTopButton_;
    buttonsOwner_ = subWindow;
  }
  // Buttons show only while hooked, inside a sub-window that is not minimised.
  const bool shown = hooked_ && subWindow != nullptr && !subWindow->isMinimized();
  const auto place = [&](QPointer<CaptionButton>& button, bool wanted, int index, CaptionButton::Glyph glyph,
                         void (ucReriForm::*act)()) {
    // Buttons no longer wanted are hidden, not deleted.
    if (!(shown && wanted)) {
      if (button) button->hide();
      return;
    }
    if (!button) {
      button = new CaptionButton(subWindow);
      // A press activates the sub-window before the button goes down.
      connect(button, &CaptionButton::aboutToPress, this, &ucReriForm::activateFrame);
      connect(button, &QAbstractButton::clicked, this,
              [this, act] { guarded("CaptionButtonClick", [&] { (this->*act)(); }); });
    }
    const CaptionWindow window{subWindow->size(),
                               form_->height() - (sunkenApplied_ ? 2 * kSunkenEdge : 0),
                               false,
                               (subWindow->windowFlags() & Qt::WindowType_Mask) == Qt::Tool,
                               isSizable(*subWindow),
                               sunkenApplied_};
    button->setGeometry(GetButtonRect(window, captionMetrics(*subWindow), index));
    button->setGlyph(glyph);
    button->show();
    button->raise();
  };
  place(collapseButton_, properties_.CollapseButton, kCollapseButtonIndex,
        collapsed_ ? CaptionButton::TriangleUp : CaptionButton::TriangleDown, &ucReriForm::ToggleCollapse);
  place(stayOnTopButton_, properties_.StayOnTopButton, kStayOnTopButtonIndex,
        properties_.StayOnTop ? CaptionButton::FilledDot : CaptionButton::HollowDot, &ucReriForm::toggleStayOnTop);
}

void ucReriForm::activateFrame() {
  QMdiSubWindow* subWindow = form_ ? subWindowFrame(*form_) : nullptr;
  if (subWindow && subWindow->mdiArea() && subWindow->mdiArea()->activeSubWindow() != subWindow) {
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
  }
}

void ucReriForm::ToggleCollapse() {
  QMdiSubWindow* subWindow = form_ ? subWindowFrame(*form_) : nullptr;
  if (subWindow == nullptr) return;
  collapsed_ = !collapsed_;
  emit FormCollapse(collapsed_);
  const services::ScreenResolution& screen = environment_.screen;
  QRect rect = windowRect(*subWindow);
  std::int32_t height = 0;  // twips
  if (!collapsed_) {
    // Expanding uses the height in twips that the last collapse saved.
    height = fullHeight_;
  } else {
    // The height before collapsing is kept in twips.
    fullHeight_ = roundHalfEven(services::fkt_pixeltotwipsy(screen, rect.height()));
    height = properties_.CollapseSmallSize;
    // With Unit 0, CollapseSmallSize is in pixels and is first turned into twips.
    if (properties_.Unit == 0) height = roundHalfEven(services::fkt_pixeltotwipsy(screen, height));
    // A sunken form with no small size set collapses to 30 twips.
    if (properties_.FormSunken && height < 1) height = kSunkenCollapse;
  }
  // Before a first collapse there is no height to expand to.
  if (collapsed_ || height > 0) {
    // The sub-window keeps its title bar and frame.
    const QMargins frame = subWindow->contentsMargins();
    // The height never drops below the sub-window's top and bottom margins, so its title bar and
    // border stay whole.
    rect.setHeight(
        std::max(roundHalfEven(services::fkt_twipstopixelsy(screen, height)), frame.top() + frame.bottom()));
    // The guard keeps this resize out of the user-sizing path.
    const GeometryGuard guard(*this);
    setWindowRect(*subWindow, rect);
  }
  DrawCaptionButtons();
}

void ucReriForm::toggleStayOnTop() {
  properties_.StayOnTop = !properties_.StayOnTop;
  ApplyStayOnTop(properties_.StayOnTop);
  DrawCaptionButtons();
}

// ---- background and sunken edge

void ucReriForm::PaintBackground(bool clear) {
  if (!hooked_ || !form_) return;
  try {
    const QPalette& system = QGuiApplication::palette();
    const auto rgb = [&](OleColor color) -> BandColor {
      // A colour with no translation against the system palette is passed on as no colour.
      const std::optional<QColor> translated = color.toColor(system);
      return translated ? BandColor(translated->rgb()) : std::nullopt;
    };
    const ReriFormProperties& p = properties_;
    // The back colour is left empty; FormBackground::paint fills it from the form.
    background_.paint(*form_, clear,
                      {p.BackgroundGradient, p.BG_Width, p.BG_ColorChange, rgb(p.BGColor1), rgb(p.BGColor2),
                       rgb(p.BGColor3), std::nullopt});
  } catch (...) {
    // A background that cannot be painted stays as it was.
  }
}

void ucReriForm::paintSunkenEdge() {
  QPainter painter(form_);
  // The sunken panel follows the form's outer rectangle, inside the margin that ApplyFormSunken
  // reserved.
  qDrawWinPanel(&painter, form_->rect(), form_->palette(), true);
}

}  // namespace qm::controls
