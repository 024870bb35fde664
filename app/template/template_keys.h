// The keys a template names its cells by, and which workbook names take a
// key's value.
#pragma once

#include <string_view>

namespace qm::templates {

// A name takes key K when it ends with K (case ignored, any prefix, either
// scope), unless it ends with a longer key that itself ends with K: so
// "qmk1alstarttime" takes "alstarttime" only, not "starttime".
bool nameTakesKey(std::string_view name, std::string_view key);

}  // namespace qm::templates
