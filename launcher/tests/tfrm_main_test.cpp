// The launcher's window: what it starts, what it says, where it puts things.
#include "launcher/tfrm_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTest>

#include "testsupport/temp_dir.h"

namespace qm::launchet {
namespace {

using platform::RecordingFileStarter;

// This builds settings with a file, so the constructor calls the starter at once. The parameter,
// maximised show command and no-viewer link are set so that tests can see each one passed on or
// taken up.
LaunchSettings withFile(const std::string& file) {
  LaunchSettings settings;
  settings.file = file;
  settings.fileparameter = "/p";
  settings.showCommand = platform::kShowMaximized;
  settings.noviewerlink = "https://viewer.example/download";
  return settings;
}

// This is the header label's current text; after a failed start it holds the failure text in place
// of the configured one.
std::string labelText(const Tfrm_Main& form) { return form.lb_header->text().toStdString(); }

// Notes whether the widget was ever shown.
class ShowWatcher : public QObject {
 public:
  // The filter is installed at construction, so a show that happens later, such as inside
  // runLaunchet, is noticed.
  explicit ShowWatcher(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Show) shown = true;
    // Returning false lets every event reach the widget unchanged.
    return false;
  }
  bool shown = false;
};

// The constructor itself starts the file. A success leaves label and link at their defaults and
// arms the single-shot close timer, which is expected at 7000 ms.
TEST(Tfrm_Main, StartedFileClosesTheWindowLater) {
  RecordingFileStarter starter;
  const Tfrm_Main form(withFile("/srv/reports/week 12.pdf"), starter);
  ASSERT_EQ(1u, starter.requests.size());
  EXPECT_EQ("/srv/reports/week 12.pdf", starter.requests[0].target);
  EXPECT_EQ("/p", starter.requests[0].parameters);
  EXPECT_EQ(platform::kShowMaximized, starter.requests[0].showCommand);
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_TRUE(form.Timer1->isSingleShot());
  EXPECT_EQ(7000, form.Timer1->interval());
  EXPECT_EQ(services::kMakerWebAddress, labelText(form));
  EXPECT_EQ(services::kMakerWebAddress, form.link());
}

TEST(Tfrm_Main, TimerClosesTheWindow) {
  RecordingFileStarter starter;
  Tfrm_Main form(withFile("a.pdf"), starter);
  form.show();
  // The close timer is shortened and restarted so that the close falls within the wait; qWaitFor
  // keeps events flowing for up to 5000 ms.
  form.Timer1->setInterval(1);
  form.Timer1->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
}

// A failure result that has a fixed text shows it even when there is a no-viewer message. The
// no-association result uses the message when there is one. Any other result up to 32, such as 1,
// 12 or -1, shows the message as it is, even when it is empty. No failure arms the timer, and each
// one switches the link.
TEST(Tfrm_Main, EveryResultHasItsText) {
  const struct {
    int result;
    const char* noviewermessage;
    const char* expected;
  } cases[] = {
      {0, "", "The operating system is out of memory or resources."},
      {2, "No viewer", "The specified file was not found."},
      {3, "", "The specified path was not found."},
      {5, "", "The operating system denied access to the specified file."},
      {8, "", "There was not enough memory to complete the operation."},
      {11, "", "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
      {26, "", "A sharing violation occurred."},
      {27, "", "The filename association is incomplete or invalid."},
      {28, "", "The DDE transaction could not be completed because the request timed out."},
      {29, "", "The DDE transaction failed."},
      {30, "", "The DDE transaction could not be completed because other DDE transactions were being processed."},
      {31, "", "There is no application associated with the given filename extension."},
      {31, "Please install a PDF viewer.", "Please install a PDF viewer."},
      {32, "", "The specified dynamic-link library was not found."},
      {1, "Please install a PDF viewer.", "Please install a PDF viewer."},
      {12, "", ""},
      {-1, "No viewer", "No viewer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // Each case gets a fresh starter and form, so requests and timer state do not carry over.
    RecordingFileStarter starter;
    starter.result = c.result;
    LaunchSettings settings = withFile("a.pdf");
    settings.noviewermessage = c.noviewermessage;
    const Tfrm_Main form(settings, starter);
    EXPECT_EQ(c.expected, labelText(form));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ("https://viewer.example/download", form.link());
  }
}

// Every result above 32 counts as success, not just one value.
TEST(Tfrm_Main, AboveThirtyTwoIsSuccess) {
  for (const int result : {33, 42}) {
    SCOPED_TRACE(result);
    RecordingFileStarter starter;
    starter.result = result;
    const Tfrm_Main form(withFile("a.pdf"), starter);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(services::kMakerWebAddress, form.link());
  }
}

// After a failed start, a left click on either the label or the icon opens the no-viewer link with
// no parameters in a normal, active window. The label keeps the failure text.
TEST(Tfrm_Main, ClickOpensTheNoViewerLinkAfterAFailure) {
  RecordingFileStarter starter;
  starter.result = platform::kStartNoAssociation;
  Tfrm_Main form(withFile("a.pdf"), starter);
  form.show();
  starter.result = platform::kStartNoAssociation;  // the link's result changes nothing
  QTest::mouseClick(form.lb_header, Qt::LeftButton);
  QTest::mouseClick(form.im_icon, Qt::LeftButton);
  // One request comes from the constructor, plus one for each click.
  ASSERT_EQ(3u, starter.requests.size());
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ("https://viewer.example/download", starter.requests[i].target);
    EXPECT_EQ("", starter.requests[i].parameters);
    EXPECT_EQ(platform::kShowNormalActive, starter.requests[i].showCommand);
  }
  EXPECT_EQ("There is no application associated with the given filename extension.", labelText(form));
}

// With an empty no-viewer link, a failed start leaves nothing to open, so the click adds no
// request.
TEST(Tfrm_Main, EmptyLinkOpensNothing) {
  RecordingFileStarter starter;
  starter.result = platform::kStartFileNotFound;
  LaunchSettings settings = withFile("a.pdf");
  settings.noviewerlink.clear();
  Tfrm_Main form(settings, starter);
  form.show();
  QTest::mouseClick(form.lb_header, Qt::LeftButton);
  EXPECT_EQ(1u, starter.requests.size());
}

// An empty file name skips the start: there is no request and no timer, and the icon opens the
// default link.
TEST(Tfrm_Main, WithoutFileNothingStartsAndTheDefaultLinkOpens) {
  RecordingFileStarter starter;
  Tfrm_Main form(LaunchSettings{}, starter);
  EXPECT_TRUE(starter.requests.empty());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ("Launchet", form.windowTitle().toStdString());
  form.show();
  QTest::mouseClick(form.im_icon, Qt::LeftButton);
  ASSERT_EQ(1u, starter.requests.size());
  EXPECT_EQ(services::kMakerWebAddress, starter.requests[0].target);
}

// Plain text keeps any markup in the label from being rendered.
TEST(Tfrm_Main, LabelTextIsPlainText) {
  RecordingFileStarter starter;
  LaunchSettings settings;
  settings.labelText = "<b>Report</b>";
  const Tfrm_Main form(settings, starter);
  EXPECT_EQ(Qt::PlainText, form.lb_header->textFormat());
}

TEST(Tfrm_Main, ColoursApplyAndBadOnesAreIgnored) {
  RecordingFileStarter starter;
  LaunchSettings settings = withFile("a.pdf");
  settings.color = "clYellow";
  settings.fontColor = "$800000";
  const Tfrm_Main coloured(settings, starter);
  EXPECT_EQ(QColor(255, 255, 0), coloured.palette().color(QPalette::Window));
  EXPECT_EQ(QColor(0, 0, 128), coloured.lb_header->palette().color(QPalette::WindowText));

  settings.color = "Yellowish";
  settings.fontColor = "$1000000";
  settings.iconPath = "/nonexistent/picture.png";
  Tfrm_Main plain(settings, starter);
  // A background text that names no colour falls back to the system colour, which is expected to
  // equal the palette's button colour.
  EXPECT_EQ(plain.palette().color(QPalette::Button), plain.palette().color(QPalette::Window));
  // The missing picture leaves the built-in 32 by 32 icon in place.
  EXPECT_EQ(QSize(32, 32), plain.im_icon->size());
  EXPECT_FALSE(plain.im_icon->pixmap().isNull());
  // The start went on and the window opens.
  EXPECT_EQ(2u, starter.requests.size());
  EXPECT_TRUE(plain.Timer1->isActive());
  // The watcher is installed before runLaunchet so that the show inside it is seen; with a 1 ms
  // timer the window closes and the event loop ends with 0.
  ShowWatcher watcher(plain);
  plain.Timer1->setInterval(1);
  EXPECT_EQ(0, runLaunchet(plain));
  EXPECT_TRUE(watcher.shown);
}

// A hidden form still starts the file. runLaunchet returns 0 without showing the form, even though
// the start failed.
TEST(Tfrm_Main, HiddenWindowStartsTheFileAndEndsUnshown) {
  RecordingFileStarter starter;
  starter.result = platform::kStartNoAssociation;
  LaunchSettings settings = withFile("a.pdf");
  settings.hidden = true;
  Tfrm_Main form(settings, starter);
  ShowWatcher watcher(form);
  EXPECT_EQ(0, runLaunchet(form));
  EXPECT_FALSE(watcher.shown);
  EXPECT_EQ(1u, starter.requests.size());
}

// The real starter, given a file that does not exist, reports file-not-found. The window then
// stays: no timer, not hidden, and the link switched.
TEST(Tfrm_Main, RealStarterReportsAMissingFileAndStays) {
  testsupport::TempDir dir;
  platform::GioFileStarter starter;
  Tfrm_Main form(withFile((dir / "missing.pdf").string()), starter);
  EXPECT_EQ("The specified file was not found.", labelText(form));
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.hidden());
  EXPECT_EQ("https://viewer.example/download", form.link());
}

class LayoutTest : public ::testing::Test {
 protected:
  // A square picture of the given side in the test's folder.
  std::string picture(int side) {
    // The picture is a solid square, so its loaded size equals its side.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = (dir_ / ("icon" + std::to_string(side) + ".png")).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  testsupport::TempDir dir_;
  RecordingFileStarter starter_;
};

TEST_F(LayoutTest, IconHeightSetsTheFormHeight) {
  const struct {
    int side;  // 0: the built-in picture
    int expectedHeight;
  } cases[] = {{0, 70}, {32, 70}, {35, 70}, {36, 66}, {48, 78}, {64, 94}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    LaunchSettings settings;
    if (c.side > 0) settings.iconPath = picture(c.side);
    const Tfrm_Main form(settings, starter_);
    const int iconSide = c.side > 0 ? c.side : 32;
    EXPECT_EQ(QRect(5, 2, iconSide, iconSide), form.im_icon->geometry());
    EXPECT_EQ(c.expectedHeight, form.height());
    // The label starts 5 pixels after the icon's right edge, at 42 for the 32-pixel built-in icon.
    EXPECT_EQ(5 + iconSide + 5, form.lb_header->x());
    // The form's width is the label's width plus the icon's width plus 30.
    EXPECT_EQ(form.lb_header->width() + iconSide + 30, form.width());
  }
}

TEST_F(LayoutTest, LabelFollowsTheTextAndItsPlacement) {
  LaunchSettings settings;
  settings.iconPath = picture(48);
  settings.labelText = "Opening the weekly report";
  const struct {
    const char* justify;
    int expectedTop;  // -1: from the label's height
  } cases[] = {{"TOP", 2}, {"top", 2}, {"MIDDLE", -1}, {"bottom", -2}, {"Bottom", -2}, {"LEFT", 12}, {"", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.justify);
    settings.justify = c.justify;
    const Tfrm_Main form(settings, starter_);
    const int labelHeight = form.lb_header->height();
    // MIDDLE centres the label on the icon and adds 3; BOTTOM aligns the bottoms and adds 6. With
    // a 48 icon and a label 20 high these give 17 and 34.
    const int expected = c.expectedTop == -1   ? 48 / 2 - labelHeight / 2 + 3
                         : c.expectedTop == -2 ? 48 - labelHeight + 6
                                               : c.expectedTop;
    EXPECT_EQ(expected, form.lb_header->y());
    // arrange sizes the label to its text before placing it.
    EXPECT_EQ(form.lb_header->sizeHint(), form.lb_header->size());
  }

  settings.justify = "MIDDLE";
  const Tfrm_Main shortText(settings, starter_);
  settings.labelText += " of boiler 3, which takes a moment";
  const Tfrm_Main longText(settings, starter_);
  // Longer text widens the label and therefore the form.
  EXPECT_GT(longText.width(), shortText.width());
}

// Fonts are set in pixels, 11 for the form and 16 bold for the label, and both clickable widgets
// show a pointing hand.
TEST_F(LayoutTest, FontsAndPlace) {
  const Tfrm_Main form(LaunchSettings{}, starter_);
  EXPECT_EQ(11, form.font().pixelSize());
  EXPECT_EQ(16, form.lb_header->font().pixelSize());
  EXPECT_TRUE(form.lb_header->font().bold());
  EXPECT_EQ(Qt::PointingHandCursor, form.lb_header->cursor().shape());
  EXPECT_EQ(Qt::PointingHandCursor, form.im_icon->cursor().shape());
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().topLeft(), form.pos());
  EXPECT_FALSE(form.windowIcon().isNull());
}

}  // namespace
}  // namespace qm::launchet
