/*
 * Checks ucToolbar through its public calls and the QToolButton children it creates: measuring and
 * ids, styles and per-button states, masked pictures, hover signals and the drop-down signal. Ids
 * count from 1 in the order of AddButton, and the separator makes no QToolButton. So the Form
 * fixture's five drop-down buttons have ids 2 to 6, while findChildren lists them from index 0.
 * Tests that need a shown bar build Form; the others use a toolbar that is never shown.
 */
#include "app/controls/visual/uc_toolbar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace qm::controls {
namespace {

// Builds a strip of `pictures` 24-pixel squares filled with the mask colour 0xFF00FF. Only the
// first square gets one dark pixel at (5, 5), so a masked copy of that square keeps this pixel and
// loses its corner.
QImage strip(int pictures) {
  QImage image(24 * pictures, 24, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  image.setPixel(5, 5, qRgb(0, 0, 128));
  return image;
}

// A form with the toolbar as the main window has it: a separator and five
// drop-down buttons.
struct Form {
  Form() {
    form.resize(600, 200);
    toolbar = new ucToolbar(&form);
    toolbar->move(0, 10);
    toolbar->Initialize(24, true, true, true);
    toolbar->AddBitmap(strip(7), 0xFF00FF);
    toolbar->AddButton({}, -1, {}, ucToolbar::kStyleSeparator);
    for (const char* caption : {"&Menu", "&Export", "&Data Option", "&Program Option", "&?"}) {
      toolbar->AddButton(QString::fromLatin1(caption), 2, {}, ucToolbar::kStyleWholeDropDown);
    }
    toolbar->resize(600, toolbar->ToolbarHeight());
    form.show();
  }
  // Maps an id to its QToolButton: id 2 is child index 0, so centre(3) is the middle of the Export
  // button.
  QPoint centre(int id) const { return buttons().at(id - 2)->geometry().center(); }
  QList<QToolButton*> buttons() const { return toolbar->findChildren<QToolButton*>(); }
  // Sends a bare mouse move with no button held straight to the toolbar, which is what its hover
  // tracking reacts to.
  void move(QPoint position) {
    QMouseEvent event(QEvent::MouseMove, position, toolbar->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(toolbar, &event);
  }
  QWidget form;
  ucToolbar* toolbar;
};

TEST(Toolbar, IdsHeightAndASecondInitialize) {
  ucToolbar bare;
  EXPECT_EQ(0, bare.ToolbarHeight());
  EXPECT_EQ(0, bare.AddBitmap(strip(1)));
  EXPECT_FALSE(bare.ButtonEnabled(1)) << "no toolbar yet";
  ASSERT_TRUE(bare.Initialize(24, true, true, true));
  // A second Initialize is refused, and the height that follows is still that of the bar the first
  // call set up.
  EXPECT_FALSE(bare.Initialize(16));
  EXPECT_EQ(2, bare.ToolbarHeight()) << "no buttons: only the divider";
  bare.AddButton({}, -1, {}, ucToolbar::kStyleSeparator);
  EXPECT_EQ(2, bare.ToolbarHeight()) << "one button is still not measured";
  bare.AddBitmap(strip(2), 0xFF00FF);
  // Picture 1 is the second square of the two-square strip; ids continue after the separator, so
  // this button is id 2.
  bare.AddButton(QStringLiteral("Speichern"), 1);
  EXPECT_EQ(2, bare.ButtonCount());
  EXPECT_EQ(QStringLiteral("Speichern"), bare.ButtonCaption(2));
  // Once a button is measured, the height is at least the 24-pixel picture plus the 2-pixel
  // divider.
  EXPECT_GE(bare.ToolbarHeight(), 24 + 2);

  ucToolbar plain;
  // Without the three flags there is no divider, so an empty bar measures 0.
  plain.Initialize(24);
  EXPECT_EQ(0, plain.ToolbarHeight());
}

TEST(Toolbar, StylesTipsAndStates) {
  ucToolbar toolbar;
  toolbar.Initialize(24);
  // Style 240 makes AddButton throw std::overflow_error, and the count that follows shows the
  // failed call added nothing.
  EXPECT_THROW(toolbar.AddButton(QStringLiteral("x"), -1, {}, 240), std::overflow_error) << "240 + 16";
  EXPECT_EQ(0, toolbar.ButtonCount()) << "not added";
  // The last argument false makes this a fixed-width button; once a wider button is added, the
  // fixed one is widened to at least that button's size hint.
  toolbar.AddButton(QStringLiteral("Ok"), -1, {}, 255, false);
  toolbar.AddButton({}, -1, {}, ucToolbar::kStyleSeparator, true) /* never auto-sized: 1 fits */;
  EXPECT_EQ(2, toolbar.ButtonCount());
  toolbar.AddButton(QStringLiteral("&Rückgängig"));
  const QList<QToolButton*> sized = toolbar.findChildren<QToolButton*>();
  EXPECT_GE(sized[0]->minimumWidth(), sized[1]->sizeHint().width()) << "a fixed button as wide as the widest";
  // Calling QToolButton::sizeHint directly skips any override, which shows that the fixed button's
  // own text needs less width than it was given.
  EXPECT_LT(sized[0]->QToolButton::sizeHint().width(), sized[1]->sizeHint().width());

  toolbar.AddButton(QStringLiteral("Start"), 1, QString(100, QLatin1Char('t')));
  // A 100-character tip is cut to 80 characters.
  EXPECT_EQ(80, toolbar.ButtonTipText(4).size());
  toolbar.setButtonTipText(4, {});
  EXPECT_TRUE(toolbar.findChildren<QToolButton*>().last()->toolTip().isEmpty());
  // Id 9 was never added, so the write is ignored and the read gives an empty string.
  toolbar.setButtonTipText(9, QStringLiteral("nowhere"));
  EXPECT_EQ(QString(), toolbar.ButtonTipText(9));

  toolbar.setButtonEnabled(4, false);
  EXPECT_FALSE(toolbar.ButtonEnabled(4));
  toolbar.setButtonChecked(4, true);
  EXPECT_TRUE(toolbar.ButtonChecked(4));
  toolbar.setButtonVisible(4, false);
  EXPECT_FALSE(toolbar.ButtonVisible(4));

  ucToolbar fonts;
  QFont large = fonts.Font();
  large.setPointSize(20);
  fonts.setFont(large);
  // Before Initialize there is no font to change, so setFont has no effect.
  EXPECT_NE(20, fonts.Font().pointSize()) << "no font before Initialize";
  fonts.Initialize(24);
  fonts.setFont(large);
  EXPECT_EQ(20, fonts.Font().pointSize());
  // An unknown id: enabled, checked, pressed, not visible; writes ignored.
  toolbar.setButtonVisible(9, true);
  EXPECT_TRUE(toolbar.ButtonEnabled(9));
  EXPECT_TRUE(toolbar.ButtonChecked(9));
  EXPECT_TRUE(toolbar.ButtonPressed(9));
  EXPECT_FALSE(toolbar.ButtonVisible(9));
}

TEST(Toolbar, MaskColourMakesPixelsTransparent) {
  ucToolbar toolbar;
  toolbar.Initialize(24);
  // With -1 as the mask the strip keeps all its colours. The return value is the index of the
  // strip's first picture: 0 here, then 2 because two pictures came before. A width that is not a
  // multiple of 24 is refused with -1.
  EXPECT_EQ(0, toolbar.AddBitmap(strip(2), -1));
  EXPECT_EQ(2, toolbar.AddBitmap(strip(2), 0xFF00FF));
  EXPECT_EQ(-1, toolbar.AddBitmap(QImage(10, 24, QImage::Format_RGB32)));
  toolbar.AddButton(QStringLiteral("a"), 0);
  toolbar.AddButton(QStringLiteral("b"), 2);
  const QList<QToolButton*> buttons = toolbar.findChildren<QToolButton*>();
  // Button a shows picture 0 from the unmasked strip; button b shows picture 2, the first square
  // of the masked strip.
  const QImage kept = buttons[0]->icon().pixmap(24, 24).toImage();
  const QImage masked = buttons[1]->icon().pixmap(24, 24).toImage();
  EXPECT_EQ(255, qAlpha(kept.pixel(0, 0)));
  EXPECT_EQ(0, qAlpha(masked.pixel(0, 0))) << "magenta is transparent";
  EXPECT_EQ(255, qAlpha(masked.pixel(5, 5)));
}

TEST(Toolbar, PointerEventsFollowTheHotButton) {
  Form form;
  QStringList events;
  QObject::connect(form.toolbar, &ucToolbar::ToolbarEnter, [&] { events << "ToolbarEnter"; });
  QObject::connect(form.toolbar, &ucToolbar::ToolbarLeave, [&] { events << "ToolbarLeave"; });
  QObject::connect(form.toolbar, &ucToolbar::ButtonEnter, [&](std::int32_t id) { events << QString("Enter %1").arg(id); });
  QObject::connect(form.toolbar, &ucToolbar::ButtonLeave, [&](std::int32_t id) { events << QString("Leave %1").arg(id); });

  // Two moves inside button 2 give only one enter. Moving to button 3 leaves 2 first, and the
  // Leave event closes the last button before the toolbar itself.
  form.move(form.centre(2));
  form.move(form.centre(2) + QPoint(1, 0));
  form.move(form.centre(3));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(form.toolbar, &leave);
  EXPECT_EQ((QStringList{"ToolbarEnter", "Enter 2", "Leave 2", "Enter 3", "Leave 3", "ToolbarLeave"}), events);

  events.clear();
  // The test expects no signal at all, neither for a button nor for the toolbar, while the pointer
  // is over a disabled button or over the empty end of the bar.
  form.toolbar->setButtonEnabled(4, false);
  form.move(form.centre(4));
  form.move(QPoint(590, 5));  // the empty end of the bar
  EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
}

TEST(Toolbar, DropDownReportsTheCornerBelowTheButton) {
  Form form;
  QSignalSpy drops(form.toolbar, &ucToolbar::ButtonDropDown);
  QSignalSpy clicks(form.toolbar, &ucToolbar::ButtonClick);
  QToolButton* exportButton = form.buttons().at(1);
  // A whole drop-down button reports ButtonDropDown and no ButtonClick.
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_EQ(1, drops.count());
  EXPECT_EQ(0, clicks.count());
  EXPECT_EQ(3, drops.at(0).at(0).value<std::int32_t>());
  EXPECT_EQ(exportButton->x(), drops.at(0).at(1).value<std::int32_t>());
  // y includes the toolbar's offset of 10 in the form, so the point lies just below the button in
  // form coordinates; x equals the button's x because the toolbar sits at x 0.
  EXPECT_EQ(10 + exportButton->y() + exportButton->height(), drops.at(0).at(2).value<std::int32_t>());
}

}  // namespace
}  // namespace qm::controls
