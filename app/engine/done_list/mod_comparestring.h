// The done-list: the text file of the recorder files handled while their
// sources stay in place. The main program, the service and the index
// maintenance program share the file and this module; lines are only ever
// appended, never rewritten.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm::donelist {

inline constexpr char kDoneListFileName[] = "sourcefiledb.dat";

// The done-list of a program folder (given without a trailing "/").
std::string doneListPath(const std::string& programFolder);

// Called inside the catch block of a failed operation with the operation's
// procedure text, so that the program's own error report can take the
// error being handled. Without one the error passes on to the caller.
using DoneListErrorReport = std::function<void(const std::string& procedure)>;

// True when `name` is listed as a whole field: a line of the main program
// has two fields split at its four blanks, any other line is one; a field
// equal to the name, or to the name followed by ".Error." and more, lists
// it. Letter case counts. A missing file is created
// empty and lists nothing. Reads under a shared lock. After a failure
// (reported as "fkt_CompareStringInFile of Modul mod_comparestring") false.
bool fkt_CompareStringInFile(const std::string& path, std::string_view name,
                             const DoneListErrorReport& report = {});

// Appends the text unchanged (the caller supplies the line end), creating the
// file when missing, under an exclusive lock; a write that fails part way is
// cut back, so no torn line stays. A text holding CR or LF before its final
// CR LF is refused: an entry is always one line. A failure is reported as "fkt_AddToFile
// of Modul mod_comparestring" and gives false.
bool fkt_AddToFile(const std::string& path, std::string_view text, const DoneListErrorReport& report = {});

// The line a caller appends, decided once the list is locked, so that no
// other run lists a name in between; nothing, and none is written.
using DueLine = std::function<std::optional<std::string>()>;
// As above, the text being the one `due` gives once the lock is held
// (nothing, and nothing is written: true).
bool fkt_AddToFile(const std::string& path, const DueLine& due, const DoneListErrorReport& report = {});

}  // namespace qm::donelist
