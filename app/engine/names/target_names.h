// Target names from patterns: the target-name elements of one source file,
// and the expansion of the "$" tokens of a name pattern or folder template
// ("$O" the source's name, "$YYYY" the start year, "$1" the first group...).
#pragma once

#include <string>

#include "app/engine/converter_table.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::engine {

// Refills the program's target-name elements for the file: through the
// family's element procedure, then ti_O (the name without its extension)
// and ti_C (its last character). Errors are reported as "fkt_convertfilename()";
// a path without an extension stops it before ti_O is set.
void fkt_convertfilename(EngineContext& engine, const ConverterTable& converters, const std::string& sourcePath);

// The pattern with its tokens replaced by the elements. Element texts are
// made file-name safe first ("/", "\", ":", NUL and control characters
// become "_"); an empty element stays empty within its component.
// A name (isPath false) is ti_O itself while [file] targetname is 0, and
// falls back to ti_O when it expands to nothing. A folder template (isPath
// true) is expanded component by component, and a component with a token
// that expands to nothing, "." or ".." becomes "_". The part before its
// first component with a token is its fixed root; a literal ".." component
// beyond that root gives the empty text, as an error does (reported as
// "fkt_FormatName()"). A name of "." or ".." becomes "_" as well.
std::string fkt_FormatName(services::ProgramContext& context, const std::string& pattern, bool isPath);

}  // namespace qm::engine
