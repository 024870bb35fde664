/*
 * Builds the engine's standard converter table: each recorder family gets an element procedure and
 * its direct converter, with both template fillers left empty, and the customer export serves
 * output kind 3. The template workbook services only throw until the template export replaces
 * them. Each element procedure builds its family's binding access object for that one call from
 * the function set the engine holds, and that object fills the program's target-name elements from
 * the source's header.
 */
#include "app/engine/converter_table.h"

#include <stdexcept>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/vel/vel_binding.h"
#include "app/engine/customer_export/customer_export.h"
#include "app/engine/lumo/lumo_converter.h"
#include "app/engine/qn/qn_converter.h"
#include "app/engine/sorrel/sorrel_converter.h"
#include "app/engine/teal/teal_converter.h"
#include "app/engine/vel/vel_converter.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr char kNoTemplateExport[] = "no template export";

// A family without an element procedure of its own: every element empty.
void noFileElements(EngineContext& engine, const std::string& /*sourcePath*/) {
  services::sub_resetfileelements(engine.program.targetNameElements);
}

void QNFileElements(EngineContext& engine, const std::string& sourcePath) {
  bindings::DllQNFileAccess(engine.program, engine.qnFunctions).QNGetFileElements(0, sourcePath);
}

void VelFileElements(EngineContext& engine, const std::string& sourcePath) {
  bindings::DllVelFileAccess(engine.program, engine.velFunctions).VelGetFileElements(sourcePath);
}

void SorrelFileElements(EngineContext& engine, const std::string& sourcePath) {
  bindings::DllSorrelFileAccess(engine.program, engine.sorrelFunctions).SorrelGetFileElements(0, sourcePath);
}

void TealFileElements(EngineContext& engine, const std::string& sourcePath) {
  // Teal's access object also takes the date-time conversion from the Sorrel function set, so Teal
  // elements depend on that set too.
  bindings::DllTealFileAccess(engine.program, engine.tealFunctions, engine.sorrelFunctions.DllSorreltoDateTime)
      .TealGetFileElements(0, sourcePath);
}

}  // namespace

ConverterTable standardConverterTable() {
  ConverterTable table;
  // The two empty entries are templateMain and templateAlarms; output kind 2 has no filler until
  // addTemplateConverters sets them.
  table.of(RecorderFamily::Vel) = {VelFileElements, fkt_VelconvertCSVXLS, {}, {}};
  table.of(RecorderFamily::Sorrel) = {SorrelFileElements, fkt_SorrelconvertCSVXLS, {}, {}};
  table.of(RecorderFamily::Teal) = {TealFileElements, fkt_TealconvertCSVXLS, {}, {}};
  table.of(RecorderFamily::QN) = {QNFileElements, fkt_QNconvertCSVXLS, {}, {}};
  table.of(RecorderFamily::Lumo) = {noFileElements, fkt_LumoconvertCSVXLS, {}, {}};
  // The template export adds its own (templates::addTemplateConverters).
  table.workbooks.GetExcelTargetFormat = [](EngineContext&, const std::string&, bool) -> std::string {
    // A call reaching this lambda leaves it with a std::runtime_error, so asking for a template
    // output without the template export fails instead of writing nothing.
    throw std::runtime_error(kNoTemplateExport);
  };
  table.workbooks.fkt_exceltemplate = [](EngineContext&, const std::string&, const platform::ClaimedFile&) -> bool {
    throw std::runtime_error(kNoTemplateExport);
  };
  // Writes "<target base>.tmp" and does not use the force flag.
  table.customerExport = fkt_convertMeridane;
  return table;
}

}  // namespace qm::engine
