/*
 * Tests for ucReriForm, the extender that ExtenderPage attaches to a form shown in a QMdiSubWindow
 * of a QMdiArea. The tests cover size properties read and written in pixels or twips and kept in a
 * PropertyBag. They also cover size limits, the startup show value, and saving and restoring size
 * and position in the ini store or elsewhere. Layout of controls tagged through their "Tag"
 * property follows resizes. Other tests check copy-data messages, stay-on-top, centring, the
 * gradient background, and how window and application events become the extender's signals.
 */
#include "app/controls/extender/uc_reri_form.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include "app/controls/tests/controls_test_environment.h"
#include "app/controls/tests/extender_page.h"
#include "app/services/ini_registry/cls_ini.h"

namespace qm::controls {
namespace {

// The extender's ini section, with one key per form and value named "<form name>-<value>", for
// example "frm_page-FormWidth".
constexpr const char* kSection = "ReriFormPersistents";

class ExtenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.resize(1000, 800);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }

  // Each call opens the store afresh on the test program, so reads see what the extender wrote.
  services::clsINI ini() { return services::clsINI(test_.context->program); }
  std::string stored(const std::string& key) { return ini().GetKeyValue(kSection, key, {}, "<none>"); }
  void store(const std::string& key, const std::string& value) { ini().CreateKeyValue(kSection, key, value); }

  // The extender lays out child controls by their "Tag" property. In these tests "|R-" widens a
  // control with the form, and "|BR" grows both its width and height.
  static QWidget* tagged(QWidget* form, const QRect& geometry, const char* tag) {
    auto* control = new QWidget(form);
    control->setGeometry(geometry);
    control->setProperty("Tag", QString::fromLatin1(tag));
    return control;
  }

  // SaveIn 2 selects the ini section above; without it, the size is still restored, as
  // UserSettingsStoreKeepsTheSizeToo shows.
  static void savingSizeInIni(ucReriForm& extender) {
    extender.setSaveSize(true);
    extender.setSaveIn(2);
  }

  ControlsTestEnvironment test_;
  QMdiArea area_;
};

TEST_F(ExtenderTest, SizesReadAndWriteInTheUnit) {
  QWidget form;
  ucReriForm extender(test_.environment, &form);
  extender.InitProperties();
  EXPECT_EQ(0, extender.Unit()) << "a new extender measures in pixels";

  // Unit 1 is twips. At the default 15 twips a pixel, 7935 twips read back in unit 0 as 7935 / 15
  // = 529 pixels.
  extender.setUnit(1);
  extender.setFormMinWidth(7935);
  EXPECT_EQ(7935, extender.FormMinWidth());
  extender.setUnit(0);
  EXPECT_EQ(529, extender.FormMinWidth());
  PropertyBag bag;
  extender.WriteProperties(bag);
  EXPECT_EQ(529, bag.ReadProperty<std::int32_t>("FormMinWidth", 0)) << "kept in pixels";
  EXPECT_FALSE(bag.contains("Enabled")) << "defaults are not kept";

  extender.setUnit(2);
  // Unit 2 converts to nothing, so the size reads 0.
  EXPECT_EQ(0, extender.FormMinWidth()) << "no such unit";
  extender.setUnit(0);
  // The negative value is ignored and the 529 stays.
  extender.setFormMinWidth(-5);
  EXPECT_EQ(529, extender.FormMinWidth()) << "a negative size is ignored";
}

TEST_F(ExtenderTest, TwipsRoundToTheEvenPixel) {
  // At 120 dots an inch, a pixel is 1440 / 120 = 12 twips. 6, 18, 30 and 42 twips are 0.5, 1.5,
  // 2.5 and 3.5 pixels, which round to the even 0, 2, 2 and 4.
  test_.environment.screen = {120, 120};  // 12 twips a pixel
  QWidget form;
  ucReriForm extender(test_.environment, &form);
  extender.InitProperties();
  extender.setUnit(1);
  // Each value is written in twips, read in pixels, and the unit is then switched back for the
  // next write.
  for (const auto& [twips, pixels] : {std::pair{6, 0}, {18, 2}, {30, 2}, {42, 4}}) {
    extender.setBG_Width(twips);
    extender.setUnit(0);
    EXPECT_EQ(pixels, extender.BG_Width()) << twips;
    extender.setUnit(1);
  }
  // -30 twips are -2.5 pixels, kept as -2, which reads back as -24 twips. A positive 40 comes back
  // unconverted.
  extender.setBG_ColorChange(-30);
  EXPECT_EQ(-24, extender.BG_ColorChange()) << "-2.5 pixels kept as -2";
  extender.setBG_ColorChange(40);
  EXPECT_EQ(40, extender.BG_ColorChange()) << "a percentage is no size";
}

TEST_F(ExtenderTest, SizeLimitsHoldOnTheSubWindow) {
  ExtenderPage page(area_, test_.environment, "frm_limits", [](ucReriForm& extender) {
    extender.setFormMinWidth(529);
    // The maximum 400 is below the minimum 529, so it reads 0; a resize to 300 is then held at the
    // minimum width.
    extender.setFormMaxWidth(400);
  });
  EXPECT_EQ(0, page.extender->FormMaxWidth()) << "a maximum below the minimum is ignored";
  page.show();
  page.subWindow->resize(300, 300);
  EXPECT_EQ(529, page.subWindow->width());

  // Once disabled, the same resize keeps its 300.
  page.extender->setEnabled(false);
  page.subWindow->resize(300, 300);
  EXPECT_EQ(300, page.subWindow->width()) << "no limits while disabled";
}

TEST_F(ExtenderTest, DisabledExtenderRestoresStoresAndRaisesNothing) {
  // A stored width is present but the extender is disabled, so the page keeps its design size.
  // Maximising lays out nothing and raises no state signal, and closing leaves the store as it
  // was.
  store("frm_off-FormWidth", "9000");
  PropertyBag bag;
  // Each written value differs from its default, so the bag keeps all three for the page to read.
  bag.WriteProperty<bool>("Enabled", false, true);
  bag.WriteProperty<bool>("SaveSize", true, false);
  bag.WriteProperty<std::int32_t>("SaveIn", 2, 1);
  ExtenderPage page(area_, test_.environment, "frm_off", {}, &bag);
  QWidget* stretched = tagged(page.form, QRect(10, 10, 100, 20), "|R-");
  QSignalSpy states(page.extender, &ucReriForm::FormSizeStatechanged);
  page.show();
  EXPECT_EQ(ExtenderPage::kDesign.size(), page.subWindow->size());

  page.subWindow->showMaximized();
  EXPECT_EQ(100, stretched->width());
  EXPECT_EQ(0, states.count());
  page.subWindow->showNormal();
  page.subWindow->resize(500, 400);
  page.subWindow->close();
  EXPECT_EQ("9000", stored("frm_off-FormWidth"));
  EXPECT_EQ("<none>", stored("frm_off-FormHeight"));
}

TEST_F(ExtenderTest, StartupShowValueSetsTheStateAtLoad) {
  // Show value 3 maximises, 0 leaves the page hidden and 2 minimises, while 1, 9 and 42 leave it
  // normal. Only the minimised start raises an error, 1010, because that state cannot be sized for
  // saving.
  const struct {
    std::int32_t showValue;
    bool visible;
    Qt::WindowState state;
  } cases[] = {
      {1, true, Qt::WindowNoState},      {3, true, Qt::WindowMaximized}, {0, false, Qt::WindowNoState},
      {2, true, Qt::WindowMinimized},    {9, true, Qt::WindowNoState},   {42, true, Qt::WindowNoState},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showValue);
    test_.environment.startupShowValue = c.showValue;
    ExtenderPage page(area_, test_.environment, "frm_start", savingSizeInIni);
    page.show();
    EXPECT_EQ(c.visible, page.subWindow->isVisible());
    EXPECT_EQ(c.state, page.subWindow->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    const bool minimised = c.state == Qt::WindowMinimized;
    ASSERT_EQ(minimised ? 1u : 0u, page.errors.size());
    if (minimised) {
      EXPECT_EQ(1010, page.errors[0].number);
      EXPECT_EQ("Error [Form' s WindowState not set to a sizeable value] in procedure 'frmParent_Load()' at "
                "'ucReriForm'",
                page.errors[0].text);
    }
    // The page is deleted at the end of each case, so the next case with the same form name starts
    // without it.
    delete page.subWindow;
  }
}

TEST_F(ExtenderTest, SizeAndPlaceComeBackFromTheIniStore) {
  // At 72 dots an inch, a pixel is 20 twips: 9000, 7000 and 600 become width 450, height 350 and x
  // 30. With no stored top, y stays at the design top 10. The "|BR" frame grows by 450 - 400 and
  // 350 - 300 to 250 by 150.
  test_.environment.screen = {72, 72};  // 20 twips a pixel
  const auto savingAll = [](ucReriForm& extender) {
    savingSizeInIni(extender);
    extender.setSavePosition(true);
  };
  store("frm_page-FormWidth", "9000");
  store("frm_page-FormHeight", "7000");
  store("frm_page-FormPosX", "600");
  {
    ExtenderPage page(area_, test_.environment, "frm_page", savingAll);
    QWidget* frame = tagged(page.form, QRect(10, 10, 200, 100), "|BR");
    page.show();
    EXPECT_EQ(QRect(30, 10, 450, 350), page.subWindow->geometry()) << "no stored top: the design top stays";
    EXPECT_EQ(QSize(250, 150), frame->size()) << "laid out for the restored size at once";
    page.subWindow->close();
    EXPECT_TRUE(page.errors.empty());
  }
  // Closing writes the top as well: 10 pixels are 200 twips.
  EXPECT_EQ("9000", stored("frm_page-FormWidth"));
  EXPECT_EQ("7000", stored("frm_page-FormHeight"));
  EXPECT_EQ("600", stored("frm_page-FormPosX"));
  EXPECT_EQ("200", stored("frm_page-FormPosY"));

  ExtenderPage page(area_, test_.environment, "frm_page", savingAll);
  page.show();
  EXPECT_EQ(QRect(30, 10, 450, 350), page.subWindow->geometry());
  // Closing while maximised keeps the 9000 of the last normal close, not the 500 pixels resized to
  // before maximising.
  page.subWindow->resize(500, 400);
  page.subWindow->showMaximized();
  page.subWindow->close();
  EXPECT_EQ("9000", stored("frm_page-FormWidth")) << "a maximised page keeps the values of its last normal close";
  EXPECT_TRUE(page.errors.empty());
}

TEST_F(ExtenderTest, EmptyOrNonPositiveStoredSizeIsNotApplied) {
  // An empty width and a zero height are not applied; the page keeps its design size and raises
  // error 1008 once.
  store("frm_empty-FormWidth", "");
  store("frm_empty-FormHeight", "0");
  ExtenderPage page(area_, test_.environment, "frm_empty", savingSizeInIni);
  page.show();
  EXPECT_EQ(ExtenderPage::kDesign.size(), page.subWindow->size());
  ASSERT_EQ(1u, page.errors.size());
  EXPECT_EQ(1008, page.errors[0].number);
}

TEST_F(ExtenderTest, ResetRemovesTheFourValues) {
  // Reset removes the four keys of this form only, so the other form's key is the one left.
  for (const char* name : {"FormPosX", "FormPosY", "FormWidth", "FormHeight"}) {
    store(std::string("frm_reset-") + name, "100");
  }
  store("frm_other-FormWidth", "100");
  ExtenderPage page(area_, test_.environment, "frm_reset", savingSizeInIni);
  page.extender->ResetPersistentSavedWindowPosition();
  EXPECT_EQ("frm_other-FormWidth", ini().GetKeysInSection(kSection));
}

TEST_F(ExtenderTest, UserSettingsStoreKeepsTheSizeToo) {
  {
    // Without SaveIn 2, nothing reaches the ini section, yet the next page with this name comes
    // back at 420 by 330.
    ExtenderPage page(area_, test_.environment, "frm_user", [](ucReriForm& extender) { extender.setSaveSize(true); });
    page.show();
    page.subWindow->resize(420, 330);
    page.subWindow->close();
  }
  EXPECT_EQ("<none>", stored("frm_user-FormWidth"));
  ExtenderPage page(area_, test_.environment, "frm_user", [](ucReriForm& extender) { extender.setSaveSize(true); });
  page.show();
  EXPECT_EQ(QSize(420, 330), page.subWindow->size());
}

TEST_F(ExtenderTest, LayoutRunsWhileMaximisedAndOnceAfterRestore) {
  // 7500 twips at 15 a pixel are 500 pixels, so the "|R-" control is widened from 100 by 500 - 400
  // to 200.
  store("frm_layout-FormWidth", "7500");  // 500 pixels
  ExtenderPage page(area_, test_.environment, "frm_layout", savingSizeInIni);
  QWidget* stretched = tagged(page.form, QRect(10, 10, 100, 20), "|R-");
  QSignalSpy states(page.extender, &ucReriForm::FormSizeStatechanged);
  page.show();
  EXPECT_EQ(200, stretched->width()) << "laid out for the restored width against the design width";
  page.subWindow->resize(450, 300);
  EXPECT_EQ(200, stretched->width()) << "the program's own resize lays out nothing";

  // While maximised, the control follows the sub-window's width against the 400-pixel design
  // width. On restore it is laid out once for the restored 450, giving 150. The state signal
  // carries 2 for the maximise and then 1 for the restore.
  page.subWindow->showMaximized();
  EXPECT_EQ(100 + page.subWindow->width() - 400, stretched->width());
  page.subWindow->showNormal();
  EXPECT_EQ(150, stretched->width()) << "laid out for the size it was restored to";
  page.subWindow->resize(480, 300);
  EXPECT_EQ(150, stretched->width()) << "only once after the restore";
  ASSERT_EQ(2, states.count());
  EXPECT_EQ(2, states[0][0].toInt());
  EXPECT_EQ(1, states[1][0].toInt());
}

TEST_F(ExtenderTest, DraggedBorderKeepsWidthAndHeightChangingTogether) {
  // The drag moves the right border by 40 pixels, and the height grows by the same 40: 400 by 300
  // becomes 440 by 340. The "|BR" control becomes 140 by 140. FormResizing reports edge 2 for each
  // of the two moves, and the drag has one start and one end.
  ExtenderPage page(area_, test_.environment, "frm_drag",
                    [](ucReriForm& extender) { extender.setKeepAspectRatio(true); });
  QWidget* stretched = tagged(page.form, QRect(10, 10, 100, 100), "|BR");
  std::vector<std::int32_t> edges;
  QObject::connect(page.extender, &ucReriForm::FormResizing, [&](std::int32_t& edge) { edges.push_back(edge); });
  QSignalSpy starts(page.extender, &ucReriForm::FormMoveSizeStart);
  QSignalSpy ends(page.extender, &ucReriForm::FormMoveSizeEnd);
  page.show();

  QMdiSubWindow* subWindow = page.subWindow;
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, subWindow->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(subWindow, &event);
  };
  const QPoint border(subWindow->width() - 2, subWindow->height() / 2);
  send(QEvent::MouseMove, border, Qt::NoButton, Qt::NoButton);  // the area learns the border is under the pointer
  send(QEvent::MouseButtonPress, border, Qt::LeftButton, Qt::LeftButton);
  // Both moves are measured from the press point, 25 and then 40 pixels to the right.
  send(QEvent::MouseMove, border + QPoint(25, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, border + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, border + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);

  EXPECT_EQ(QSize(440, 340), subWindow->size());
  EXPECT_EQ(QSize(140, 140), stretched->size());
  EXPECT_EQ((std::vector<std::int32_t>{2, 2}), edges);
  EXPECT_EQ(1, starts.count());
  EXPECT_EQ(1, ends.count());
}

TEST_F(ExtenderTest, ReceivedMessageIsWindows1252CutAtTheFirstNul) {
  // Only data sent to the handle set here, 77, raises ReceivedMessage. The text is cut at the
  // first NUL and decoded as Windows-1252, so byte 0xE9 becomes "é". Empty data still raises an
  // empty message. Handle 78, and handle 0 once the handle is cleared, raise nothing.
  ExtenderPage page(area_, test_.environment, "frm_message", [](ucReriForm& extender) { extender.setMsgHandle(77); });
  QStringList messages;
  QObject::connect(page.extender, &ucReriForm::ReceivedMessage, [&](QString& text) { messages.append(text); });
  using namespace std::string_view_literals;
  page.extender->ReceiveCopyData(77, "abc\0def"sv);
  page.extender->ReceiveCopyData(77, "abc"sv);
  page.extender->ReceiveCopyData(77, "caf\xE9"sv);
  page.extender->ReceiveCopyData(77, ""sv);
  page.extender->ReceiveCopyData(78, "other"sv);
  page.extender->setMsgHandle(0);
  page.extender->ReceiveCopyData(0, "none"sv);
  EXPECT_EQ((QStringList{"abc", "abc", QString::fromUtf8("café"), ""}), messages);
}

TEST_F(ExtenderTest, StayOnTopFollowsTheHandlersAnswer) {
  ExtenderPage page(area_, test_.environment, "frm_top");
  page.show();
  bool veto = true;
  // The handler gets the flag by reference, and setting it to false keeps the window flag off
  // while StayOnTop still reads true.
  QObject::connect(page.extender, &ucReriForm::FormStayOnTop, [&](bool& flag) {
    if (veto) flag = false;
  });
  page.extender->setStayOnTop(true);
  EXPECT_TRUE(page.extender->StayOnTop());
  EXPECT_FALSE(page.subWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  veto = false;
  page.extender->setStayOnTop(true);
  // Qt hides a widget whose window flags change, so the visibility check shows the page is shown
  // again.
  EXPECT_TRUE(page.subWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(page.subWindow->isVisible());
}

TEST_F(ExtenderTest, CentresInTheContainersArea) {
  ExtenderPage page(area_, test_.environment, "frm_centre");
  page.show();
  const QSize area = area_.viewport()->size();
  // -1 centres the page at its size, with at most one pixel of difference between the margins. A
  // margin of 20 stretches the page to the area less 20 on each side. A maximised page is left as
  // it is.
  page.extender->CenterFormInWorkArea(-1);
  const QRect centred = page.subWindow->geometry();
  EXPECT_EQ(QSize(400, 300), centred.size());
  EXPECT_LE(std::abs(centred.left() - (area.width() - centred.right() - 1)), 1);
  EXPECT_LE(std::abs(centred.top() - (area.height() - centred.bottom() - 1)), 1);
  page.extender->CenterFormInWorkArea(20);
  EXPECT_EQ(QRect(20, 20, area.width() - 40, area.height() - 40), page.subWindow->geometry());

  page.subWindow->showMaximized();
  const QRect maximised = page.subWindow->geometry();
  page.extender->CenterFormInWorkArea(50);
  EXPECT_EQ(maximised, page.subWindow->geometry()) << "a maximised page stays";
}

TEST_F(ExtenderTest, BackgroundIsTheFormsWindowBrush) {
  ExtenderPage page(area_, test_.environment, "frm_background", [](ucReriForm& extender) {
    extender.setBGColor1(OleColor(0x000000));
    extender.setBGColor2(OleColor(0x0000FF));
    extender.setBGColor3(OleColor(0xFF0000));
    extender.setBG_ColorChange(25);
    extender.setBackgroundGradient(2);
  });
  page.show();
  // The sub-window's frame is added to the wanted size, so the form itself becomes exactly 300 by
  // 400.
  page.subWindow->resize(page.subWindow->size() - page.form->size() + QSize(300, 400));
  ASSERT_EQ(QSize(300, 400), page.form->size());
  QImage shown = page.form->grab().toImage();
  // With a colour change of 25, the top quarter of 400 rows, rows 0 to 99, runs from black to
  // nearly the full red of BGColor2, since OLE colours keep red in the low byte. Row 100 starts at
  // the blue of BGColor3.
  EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(5, 0));
  EXPECT_EQ(qRgb(252, 0, 0), shown.pixel(5, 99));
  EXPECT_EQ(qRgb(0, 0, 255), shown.pixel(5, 100));

  page.extender->setBackgroundGradient(0);
  shown = page.form->grab().toImage();
  EXPECT_EQ(page.form->palette().color(QPalette::Window).rgb(), shown.pixel(5, 100)) << "the gradient is gone";
}

TEST_F(ExtenderTest, ShowsWithoutActivationAndComesToTheFront) {
  ExtenderPage front(area_, test_.environment, "frm_front");
  ExtenderPage back(area_, test_.environment, "frm_back");
  front.show();
  // ShowFormWithoutActivation shows the page but leaves front active, while PutFormOnTop activates
  // it.
  back.extender->ShowFormWithoutActivation();
  EXPECT_TRUE(back.subWindow->isVisible());
  EXPECT_EQ(front.subWindow, area_.activeSubWindow());
  back.extender->PutFormOnTop();
  EXPECT_EQ(back.subWindow, area_.activeSubWindow());
}

TEST_F(ExtenderTest, WindowEventsBecomeTheExtendersEvents) {
  ExtenderPage page(area_, test_.environment, "frm_events");
  page.show();
  QSignalSpy enters(page.extender, &ucReriForm::MouseEntersForm);
  QSignalSpy leaves(page.extender, &ucReriForm::MouseLeavesForm);
  QSignalSpy moves(page.extender, &ucReriForm::FormMoving);
  QSignalSpy themes(page.extender, &ucReriForm::ThemeChange);
  QSignalSpy activations(page.extender, &ucReriForm::AppActivated);
  QSignalSpy deactivations(page.extender, &ucReriForm::AppDeactivated);
  std::vector<bool> colourChanges;
  QObject::connect(page.extender, &ucReriForm::SystemColorChange,
                   [&](bool& fromTheme) { colourChanges.push_back(fromTheme); });

  // A second enter raises nothing, and a leave of the form alone raises nothing. Only the
  // sub-window's leave raises MouseLeavesForm.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(page.form, &enter);
  QApplication::sendEvent(page.form, &enter);
  QApplication::sendEvent(page.form, &leave);  // into the title bar: still inside the window
  QApplication::sendEvent(page.subWindow, &leave);
  EXPECT_EQ(1, enters.count());
  EXPECT_EQ(1, leaves.count());

  page.subWindow->move(60, 70);
  EXPECT_EQ(1, moves.count());

  QEvent theme(QEvent::ThemeChange);
  QEvent palette(QEvent::ApplicationPaletteChange);
  // The theme event raises ThemeChange once. Together with the two palette events it gives two
  // SystemColorChange calls, the first with true.
  QApplication::sendEvent(area_.window(), &theme);
  QApplication::sendEvent(page.form, &palette);
  QApplication::sendEvent(page.form, &palette);
  EXPECT_EQ(1, themes.count());
  EXPECT_EQ((std::vector<bool>{true, false}), colourChanges);

  // The first Active only sets the known state and is then cleared from the spy. The repeated
  // Active after the real change raises nothing more.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  activations.clear();
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(1, deactivations.count());
  EXPECT_EQ(1, activations.count());

  // With AdditionalEvents off, neither enter nor move raises a signal.
  page.extender->setAdditionalEvents(false);
  QApplication::sendEvent(page.form, &enter);
  page.subWindow->move(80, 90);
  EXPECT_EQ(1, enters.count());
  EXPECT_EQ(1, moves.count());
}

TEST_F(ExtenderTest, WordsAreSigned) {
  // Both halves are read as signed 16-bit values: 0xFFFF0001 gives high -1 and low 1, and
  // 0x7FFFFFFE gives low 0xFFFE = -2 and high 0x7FFF.
  EXPECT_EQ(-1, ucReriForm::HiWord(static_cast<std::int32_t>(0xFFFF0001u)));
  EXPECT_EQ(1, ucReriForm::LoWord(static_cast<std::int32_t>(0xFFFF0001u)));
  EXPECT_EQ(-2, ucReriForm::LoWord(0x7FFFFFFE));
  EXPECT_EQ(0x7FFF, ucReriForm::HiWord(0x7FFFFFFE));
}

TEST_F(ExtenderTest, WithoutAFormTheExtenderDoesNotActivate) {
  // With no form, InitProperties cannot activate the extender and raises error 1004 exactly once.
  ucReriForm extender(test_.environment, nullptr);
  std::vector<RaisedError> errors;
  QObject::connect(&extender, &ucReriForm::Error,
                   [&](std::int32_t& number, QString& text) { errors.push_back({number, text}); });
  extender.InitProperties();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(1004, errors[0].number);
  EXPECT_EQ("Error [Can't get reference to parent form] in procedure 'ActivateFunctions()' at 'ucReriForm'",
            errors[0].text);
}

}  // namespace
}  // namespace qm::controls
