/*
 * Builds the input window: one QLineEdit for each entry of kBoxes, each bound to a RestrictTB of
 * that entry's type. The entry's keys are sent through the mask, so the picture shows only what
 * the mask accepted.
 */
#include "app/controls/tools/gallery_input.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/controls/input/restrict_rules.h"
#include "app/controls/input/restrict_tb.h"

namespace qm::controls::gallery {
namespace {

struct MaskedBox {
  const char* label;
  int type;
  const char* keys;  // typed one by one; the mask refuses some of them
};

const MaskedBox kBoxes[] = {
    {"Date (dd.mm.yyyy)", kRestrictDate, "532005"},
    {"Digits (service time-out)", kRestrictDigits, "12a0"},
    {"Dollar amount", kRestrictDollar, "1250.755"},
    {"Percentage", kRestrictPercent, "12.5.5"},
    {"Upper case", kRestrictUpperCase, "line3b"},
    {"Lower case", kRestrictLowerCase, "OVEN 2"},
    {"Decimal", kRestrictDecimal, "3,75x"},
    {"Time window start (hh:mm:ss)", kRestrictTime, "645"},
    {"Printable (password)", kRestrictPrintable, "Oven 2~ok`@"},
};

// Each key is sent as a press with Key_unknown and only its text, so the mask judges the character
// itself; no release follows.
void type(QLineEdit* box, const char* keys) {
  for (const char* key = keys; *key; ++key) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(*key)));
    QApplication::sendEvent(box, &press);
  }
}

}  // namespace

std::unique_ptr<QWidget> inputGroup(const ControlsEnvironment&) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle("Input masks");
  auto* form = new QFormLayout(window.get());
  for (const MaskedBox& masked : kBoxes) {
    auto* box = new QLineEdit;
    box->setMinimumWidth(180);
    form->addRow(masked.label, box);
    // One mask per box here; a page rebinds one mask as the focus moves.
    auto* mask = new RestrictTB(box, QLocale(QLocale::English, QLocale::UnitedStates));
    mask->SetTB(box, masked.type);
    type(box, masked.keys);
  }
  // Sized once, after all rows are added.
  window->resize(window->sizeHint());
  return window;
}

}  // namespace qm::controls::gallery
