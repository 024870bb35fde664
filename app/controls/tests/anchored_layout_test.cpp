/*
 * Tests AnchoredLayout::ResizeControls, which moves and stretches controls by the form's growth
 * over the size of its first call. Each control's anchor is the part of its Tag property after the
 * "|".
 */
#include "app/controls/extender/anchored_layout.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace qm::controls {
namespace {

constexpr QSize kDesign(400, 300);

QWidget* tagged(QWidget* parent, const QRect& geometry, const char* tag) {
  auto* control = new QWidget(parent);
  control->setGeometry(geometry);
  control->setProperty("Tag", QString::fromLatin1(tag));
  return control;
}

TEST(AnchoredLayout, ControlsFollowTheGrowthByTheirAnchors) {
  QWidget form;
  QWidget* frame = tagged(&form, QRect(10, 10, 200, 100), "|BR");
  QWidget* button = tagged(frame, QRect(150, 10, 40, 20), "|L-");
  QWidget* label = tagged(&form, QRect(100, 200, 50, 20), "|MC");
  QWidget* bottom = tagged(&form, QRect(10, 250, 60, 20), "|LT");
  AnchoredLayout layout;

  // With a growth of 40 by 20, the frame grows by both amounts. The button moves 40 by the form's
  // growth, not its frame's. The label moves by half, 20 by 10, and the bottom control moves by
  // both amounts.
  layout.ResizeControls(form, kDesign, false);
  layout.ResizeControls(form, kDesign + QSize(40, 20), false);
  EXPECT_EQ(QRect(10, 10, 240, 120), frame->geometry());
  EXPECT_EQ(QRect(190, 10, 40, 20), button->geometry()) << "inside its frame, by the form's growth";
  EXPECT_EQ(QRect(120, 210, 50, 20), label->geometry());
  EXPECT_EQ(QRect(50, 270, 60, 20), bottom->geometry());

  layout.ResizeControls(form, kDesign, false);
  EXPECT_EQ(QRect(10, 10, 200, 100), frame->geometry()) << "always from the first layout's geometry";
}

TEST(AnchoredLayout, HalvesRoundToEven) {
  QWidget form;
  QWidget* centred = tagged(&form, QRect(100, 100, 10, 10), "|MC");
  AnchoredLayout layout;
  layout.ResizeControls(form, kDesign, false);
  // Half the growth is rounded to even: 2.5 gives 2, 3.5 gives 4, 1.5 gives 2 and −2.5 gives −2.
  for (const auto& [growth, half] : {std::pair{5, 2}, {7, 4}, {3, 2}, {-5, -2}}) {
    layout.ResizeControls(form, kDesign + QSize(growth, growth), false);
    EXPECT_EQ(QPoint(100 + half, 100 + half), centred->pos()) << growth;
  }
}

TEST(AnchoredLayout, OnlyTwoCapitalsAfterTheOnlyBarAnchor) {
  QWidget form;
  const QRect design(10, 10, 100, 20);
  const struct {
    const char* tag;
    QRect expected;
  } cases[] = {
      {"|R-", QRect(10, 10, 130, 20)},      {"frame one|R-", QRect(10, 10, 130, 20)},
      {"|R", design},                       {"|R--", design},
      {"a|b|R-", design},                   {"Special", design},
      {"|r-", design},                      {"|RL", QRect(40, 10, 100, 20)},
      {"|BT", QRect(10, 20, 100, 20)},      {"", design},
  };
  // Only a single "|" followed by exactly two characters, capitals or "-", acts, and text before
  // the bar is ignored. With a growth of 30 by 10, "|R-" widens to 130, "|RL" moves right 30 and
  // "|BT" moves down 10. Lowercase letters, one or three characters, or a second bar leave the
  // design geometry.
  AnchoredLayout layout;
  std::vector<QWidget*> controls;
  for (const auto& c : cases) controls.push_back(tagged(&form, design, c.tag));
  layout.ResizeControls(form, kDesign, false);
  layout.ResizeControls(form, kDesign + QSize(30, 10), false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].expected, controls[i]->geometry()) << '"' << cases[i].tag << '"';
  }
}

TEST(AnchoredLayout, ZeroSizesStayAndNothingHappensWithoutAChangeOfSize) {
  QWidget form;
  QWidget* line = tagged(&form, QRect(10, 10, 0, 0), "|RB");
  QWidget* stretched = tagged(&form, QRect(10, 40, 100, 20), "|R-");
  AnchoredLayout layout;
  layout.ResizeControls(form, kDesign, false);
  layout.ResizeControls(form, kDesign + QSize(50, 50), false);
  // A zero-size control keeps its size even under a stretching anchor.
  EXPECT_EQ(QSize(0, 0), line->size());
  EXPECT_EQ(150, stretched->width());

  stretched->resize(70, 20);
  // The control was resized by hand; an unchanged form size, and a minimised form, leave it alone.
  layout.ResizeControls(form, kDesign + QSize(50, 50), false);
  EXPECT_EQ(70, stretched->width()) << "a second layout at the same size changes nothing";
  layout.ResizeControls(form, kDesign + QSize(80, 50), true);
  EXPECT_EQ(70, stretched->width()) << "nor one while minimised";
}

TEST(AnchoredLayout, FirstLayoutTakesTheSizeTheControlsWerePlacedFor) {
  QWidget form;
  QWidget* stretched = tagged(&form, QRect(10, 10, 100, 20), "|RB");
  AnchoredLayout layout;
  // The fourth argument gives the size the controls were placed for. A width of 500 means a growth
  // of 100, so 100 becomes 200, and its zero height adds no vertical growth.
  layout.ResizeControls(form, QSize(600, 400), false, QSize(500, 0));
  EXPECT_EQ(QSize(200, 20), stretched->size()) << "grown by the width only; the height was not restored";
}

}  // namespace
}  // namespace qm::controls
