// The header keys that the Vel, Sorrel, Teal and Lumo files share, and the
// number cell a count takes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/bindings/core/recorder_records.h"
#include "app/template/template_family.h"

namespace qm::templates {

// A count or value as the number cell its key takes.
platform::SheetValue keyNumber(double value);

// "recordertype" to "filetype" in write order, "filemessage" marked when
// the file is damaged; the family's own channel counts `counts` follow
// "mathchannelcount".
std::vector<KeyValue> recorderHeaderKeys(const bindings::RecorderFileInfo& h, bool damaged,
                                         const std::vector<KeyValue>& counts = {});

}  // namespace qm::templates
