// The target workbook of a template conversion, made from the user's
// template before a filler opens it: a copy of the template, a workbook
// stored from it in the target's own format, or the default workbook when
// no template is set. The template itself is never written.
#pragma once

#include <string>

#include "app/template/excel_session.h"
#include "platform/held_files/claimed_file.h"

namespace qm::templates {

// Makes the workbook in `target`, the empty file the conversion entry
// claimed for it (its path's extension names the format), from
// `templatePath`, reaching it only through the claim: a claimed file that is
// no longer empty, or no longer under its name, is left alone and fails the
// step. A template with the target's extension is copied byte for byte into
// the claimed file; an ".xlt" template gives a new workbook made from it; a
// template of another extension is loaded and stored in the target's format,
// the office handed the claim's descriptor path. Without a template the
// default workbook is made (its names on sheet 1 and two column formats, no
// values). True when the target was made; a missing template or a failing
// step is reported and gives false. The office is ended on every path;
// excellost is left alone.
bool fkt_exceltemplate(ExcelSession& excel, platform::SpreadsheetOffice& office, const std::string& templatePath,
                       const platform::ClaimedFile& target);

}  // namespace qm::templates
