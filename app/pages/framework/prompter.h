// The message boxes the pages ask and tell through; tests answer them.
#pragma once

#include <string>

namespace qm::pages {

// Button sets, icons and answers as the message boxes number them.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;

inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows `prompt` with the buttons and icon of `style` (a button set plus
  // an icon) under `title` (empty: the program's title) and gives the
  // answer.
  virtual int MsgBox(const std::string& prompt, int style, const std::string& title) = 0;
};

}  // namespace qm::pages
