// The start of a page's file-information summary, alike for every family.
#pragma once

namespace qm::services {
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Clears the list. A file that cannot be read is shown so, in the colour of
// a damaged file, so that nobody takes it for an empty recording; then false:
// nothing more to show.
bool startFileSummary(services::ListSink& list, bool readable);

// Marks a damaged file above the summary lines and colours the list by it.
void markFileDamage(services::ListSink& list, bool damaged);

}  // namespace qm::bindings
