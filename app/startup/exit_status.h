// The exit statuses of the program: 0 only when the file given on the command
// line was converted.
#pragma once

namespace qm::startup {

inline constexpr int kExitConverted = 0;
inline constexpr int kExitConversionFailed = 1;   // the output carries the ".Error." name
inline constexpr int kExitAlreadyConverted = 2;   // listed in the done-list: skipped
inline constexpr int kExitTargetMissing = 3;      // no target folder: nothing converted
inline constexpr int kExitStartFileMissing = 4;   // the file to convert does not exist (or went meanwhile)
inline constexpr int kExitWindowUnavailable = 5;  // the window this start chose cannot open (no screen, or not built yet)
inline constexpr int kExitMainWindowClosed = 0;   // the main window ended the program
// Plus the signal (SIGTERM, SIGINT, SIGHUP) that ended the conversion early.
inline constexpr int kExitBySignal = 128;

}  // namespace qm::startup
