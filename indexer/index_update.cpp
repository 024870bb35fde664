/*
 * Turns the walk of the source folder into one mark per found file. A name holding a control
 * character is refused; any other is looked up in the done-list and appended when missing.
 * runIndexUpdate hands the whole path list to `found` before any mark, then calls `marked` row by
 * row in walk order. The first done-list exception ends the run, and its message goes into the
 * outcome.
 */
#include "indexer/index_update.h"

#include <system_error>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/services/files/cls_apifile.h"
#include "indexer/source_walk.h"
#include "platform/text/control_characters.h"

namespace qm::indexer {

std::string_view markText(RowMark mark) {
  switch (mark) {
    case RowMark::Available: return "available";
    case RowMark::Indicated: return "indicated";
    case RowMark::Refused: return "refused";
  }
  // Reached only for a value outside the three enumerators, which gives an empty view.
  return {};
}

RowMark markFile(const std::string& doneListPath, const std::string& path) {
  const std::string name = services::Cls_APIFile::GetFileName(path);
  if (platform::holdsControlCharacter(name)) return RowMark::Refused;
  // Without a report callback the done-list module throws what failed.
  if (donelist::fkt_CompareStringInFile(doneListPath, name)) return RowMark::Available;
  // Appended with CR LF, so the next run finds this name and marks it Available.
  donelist::fkt_AddToFile(doneListPath, name + "\r\n");
  return RowMark::Indicated;
}

IndexUpdateOutcome runIndexUpdate(const std::string& sourceFolder, const std::string& doneListPath,
                                  const IndexUpdateEvents& events, const std::stop_token& stop) {
  IndexUpdateOutcome outcome;
  const std::vector<std::string> paths = fkt_scansourcefolder(sourceFolder, stop);
  // A stop during the walk returns before `found`, so no rows are reported at all.
  if (stop.stop_requested()) return outcome;
  events.found(paths);
  for (std::size_t row = 0; row < paths.size() && !stop.stop_requested(); ++row) {
    RowMark mark;
    try {
      mark = markFile(doneListPath, paths[row]);
    } catch (const std::system_error& error) {
      outcome.failure = error.code().message();
      return outcome;
    } catch (const std::exception& error) {
      outcome.failure = error.what();
      return outcome;
    }
    if (mark == RowMark::Refused) ++outcome.refused;
    events.marked(static_cast<int>(row), mark);
  }
  return outcome;
}

}  // namespace qm::indexer
