// The template export's entries of the converter table: the workbook
// services and the template fillers of the families that have one, on one
// office for the whole program run. One template conversion runs at a time
// in a process; a call that comes while another runs (through the message
// loop a filler lets run) is refused and reported.
#pragma once

#include <memory>

#include "app/engine/converter_table.h"
#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::templates {

void addTemplateConverters(engine::ConverterTable& table, std::shared_ptr<platform::SpreadsheetOffice> office);

}  // namespace qm::templates
