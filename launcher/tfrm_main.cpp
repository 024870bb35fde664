/*
 * Builds the launcher window from LaunchSettings. First come the fonts, the built-in or loaded
 * icon, the colours and the label text. Then the configured file is handed to the FileStarter,
 * after which icon and label are laid out and the form moves to the primary screen's top left. A
 * start result above the library-not-found code arms a single-shot close timer; any other result
 * puts a failure text in the label and switches the click target to the no-viewer link. A
 * left-button release on icon or label opens the current link through the same starter, and
 * runLaunchet runs the event loop only for a form that is not hidden.
 */
#include "launcher/tfrm_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include "launcher/color_text.h"
#include "platform/text/ascii_case.h"

namespace qm::launchet {
namespace {

constexpr QPoint kIconPlace{5, 2};
constexpr QSize kBuiltInIconSize{32, 32};
// The label's starting x of 42 equals the icon's x of 5, plus the built-in width of 32, plus
// kLabelGap.
constexpr QPoint kLabelPlace{42, 12};
constexpr int kFormFontPixels = 11;
constexpr int kLabelFontPixels = 16;
constexpr int kLabelGap = 5;          // between icon and label
constexpr int kFormWidthExtra = 30;   // beyond icon and label
constexpr int kFormHeightExtra = 30;  // beyond a tall icon
// Icons up to this height share kSmallIconFormHeight; taller ones get kFormHeightExtra added, so a
// 48 icon gives a 78 form.
constexpr int kTallestSmallIcon = 35;
constexpr int kSmallIconFormHeight = 70;
constexpr std::uint32_t kButtonFace = 15;

QString text(const std::string& value) { return QString::fromStdString(value); }

// The label text after a failed start: the no-viewer message unless the
// result has a text of its own.
std::string failureText(int result, const std::string& noviewermessage) {
  // Only the no-association case looks at the message before using its own text. Every result
  // without a case returns the message as it is, which may be empty.
  switch (result) {
    case platform::kStartOutOfResources:
      return "The operating system is out of memory or resources.";
    case platform::kStartFileNotFound:
      return "The specified file was not found.";
    case platform::kStartPathNotFound:
      return "The specified path was not found.";
    case platform::kStartAccessDenied:
      return "The operating system denied access to the specified file.";
    case platform::kStartOutOfMemory:
      return "There was not enough memory to complete the operation.";
    case platform::kStartBadExecutable:
      return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case platform::kStartSharingViolation:
      return "A sharing violation occurred.";
    case platform::kStartAssociationIncomplete:
      return "The filename association is incomplete or invalid.";
    case platform::kStartDdeTimeout:
      return "The DDE transaction could not be completed because the request timed out.";
    case platform::kStartDdeFailed:
      return "The DDE transaction failed.";
    case platform::kStartDdeBusy:
      return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case platform::kStartNoAssociation:
      return noviewermessage.empty() ? "There is no application associated with the given filename extension."
                                     : noviewermessage;
    case platform::kStartLibraryNotFound:
      return "The specified dynamic-link library was not found.";
    default:
      return noviewermessage;
  }
}

}  // namespace

// The three children are created with the form as parent, so Qt deletes them with it. The starter
// serves the file and every later click, so it must outlive the form.
Tfrm_Main::Tfrm_Main(const LaunchSettings& settings, platform::FileStarter& starter, QWidget* parent)
    : QWidget(parent), im_icon(new QLabel(this)), lb_header(new QLabel(this)), Timer1(new QTimer(this)),
      starter_(starter) {
  FormCreate(settings);
}

void Tfrm_Main::FormCreate(const LaunchSettings& settings) {
  QFont formFont = QApplication::font();
  formFont.setPixelSize(kFormFontPixels);
  setFont(formFont);
  QFont labelFont = formFont;
  labelFont.setBold(true);
  labelFont.setPixelSize(kLabelFontPixels);
  lb_header->setFont(labelFont);
  lb_header->setTextFormat(Qt::PlainText);
  lb_header->move(kLabelPlace);

  // The built-in picture, the style's standard file icon at 32 by 32, serves both as window icon
  // and as the icon label's default; loadIcon may replace only the latter.
  const QPixmap builtIn = style()->standardIcon(QStyle::SP_FileIcon).pixmap(kBuiltInIconSize, 1.0);
  setWindowIcon(QIcon(builtIn));
  im_icon->move(kIconPlace);
  im_icon->setPixmap(builtIn);
  im_icon->resize(builtIn.size());

  // Both labels route their events through this form's eventFilter.
  for (QLabel* clickable : {im_icon, lb_header}) {
    clickable->setCursor(Qt::PointingHandCursor);
    clickable->installEventFilter(this);
  }
  Timer1->setSingleShot(true);
  Timer1->setInterval(kCloseAfterMs);
  connect(Timer1, &QTimer::timeout, this, &QWidget::close);

  setWindowTitle(text(settings.caption));
  lb_header->setText(text(settings.labelText));
  // link_ starts as the configured link; startFile replaces it after a failure.
  link_ = settings.link;
  hidden_ = settings.hidden;
  applyColors(settings);
  if (!settings.iconPath.empty()) loadIcon(settings.iconPath);

  // The start comes after the label text is set, so that a failure text overwrites it, and before
  // arrange, so the label is sized to its final text.
  if (!settings.file.empty()) startFile(settings);
  arrange(settings.justify);
  // The guard skips the move when there is no primary screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().topLeft());
}

// A colour text that names no colour leaves the default.
void Tfrm_Main::applyColors(const LaunchSettings& settings) {
  QPalette formPalette = palette();
  // The helper gives nullopt for empty text, for text colorFromText cannot parse, and for a colour
  // that cannot be resolved against the palette.
  const auto fromText = [&](const std::string& value) -> std::optional<QColor> {
    if (value.empty()) return std::nullopt;
    const auto color = colorFromText(value);
    return color ? color->toColor(formPalette) : std::nullopt;
  };
  const auto background = fromText(settings.color);
  formPalette.setColor(QPalette::Window,
                       background.value_or(*controls::OleColor::systemColor(kButtonFace).toColor(formPalette)));
  setPalette(formPalette);
  setAutoFillBackground(true);
  // The font colour goes to the label's palette only, and only when it parses; otherwise the label
  // keeps its inherited text colour.
  if (const auto foreground = fromText(settings.fontColor)) {
    QPalette labelPalette = lb_header->palette();
    labelPalette.setColor(QPalette::WindowText, *foreground);
    lb_header->setPalette(labelPalette);
  }
}

// A picture that does not load leaves the built-in one.
void Tfrm_Main::loadIcon(const std::string& path) {
  QPixmap picture;
  // A failed load returns before touching the label, so the built-in picture and its 32 by 32 size
  // stay.
  if (!picture.load(text(path))) return;
  im_icon->setPixmap(picture);
  // The label takes the picture's device-independent size, its pixel size divided by its device
  // pixel ratio, which arrange then reads as the icon size.
  im_icon->resize(picture.deviceIndependentSize().toSize());
}

void Tfrm_Main::startFile(const LaunchSettings& settings) {
  const int result = starter_.start(settings.file, settings.fileparameter, settings.showCommand);
  if (result > platform::kStartLibraryNotFound) {
    // Only success arms the close timer; after a failure the window stays open so its text and
    // link remain.
    Timer1->start();
    return;
  }
  lb_header->setText(text(failureText(result, settings.noviewermessage)));
  // The link is taken even when empty, in which case openLink does nothing.
  link_ = settings.noviewerlink;
}

void Tfrm_Main::arrange(const std::string& justify) {
  // The label is sized to its text first, so placement and form width both use its final size.
  lb_header->adjustSize();
  const int iconHeight = im_icon->height();
  const int labelHeight = lb_header->height();
  // Any other placement word keeps the label's current y, the 12 from kLabelPlace.
  int top = lb_header->y();
  const std::string place = platform::upperAsciiText(justify);
  if (place == "TOP") {
    top = im_icon->y();
  } else if (place == "MIDDLE") {
    // A 48 icon and a 20-high label give 24 - 10 + 3 = 17.
    top = iconHeight / 2 - labelHeight / 2 + 3;
  } else if (place == "BOTTOM") {
    // The same sizes give 48 - 20 + 6 = 34.
    top = iconHeight - labelHeight + 6;
  }
  lb_header->move(im_icon->x() + im_icon->width() + kLabelGap, top);
  resize(lb_header->width() + im_icon->width() + kFormWidthExtra,
         iconHeight <= kTallestSmallIcon ? kSmallIconFormHeight : iconHeight + kFormHeightExtra);
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the release; every other event goes on to QWidget's handling.
  if ((watched == im_icon || watched == lb_header) && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    openLink();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The result is of no interest: the window says nothing about the link.
void Tfrm_Main::openLink() {
  if (link_.empty()) return;
  starter_.start(link_, "", platform::kShowNormalActive);
}

int runLaunchet(Tfrm_Main& form) {
  // A hidden form is never shown and no event loop runs, so 0 comes back at once, even after a
  // failed start.
  if (form.hidden()) return 0;
  form.show();
  return QApplication::exec();
}

}  // namespace qm::launchet
