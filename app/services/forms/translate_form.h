// Translation of a window and its controls from a language file. A control's
// object name is its control name; the members of a control array share one
// name and carry their index in the property kControlIndexProperty. A
// control of our own without a Qt caption publishes a "Caption" property.
#pragma once

#include <string>

class QWidget;

namespace qm::services {

struct ProgramContext;

inline constexpr char kControlIndexProperty[] = "controlIndex";

// Makes the file (a bare file name is taken from the program folder) the
// current language file, translates the form's caption (keyed by its current
// text) and the captions and tool tips of its controls from the section named
// after the form, and writes the file to [file] language of the option file.
// A missing key keeps the text, an empty value blanks it; every step goes on
// when it fails, and nothing is reported.
void sub_translateform(ProgramContext& context, QWidget& form, const std::string& file);

}  // namespace qm::services
