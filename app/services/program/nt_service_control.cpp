/*
 * Each function forwards to the context's service control and returns its number unchanged; the
 * context's constructor refuses a context without a service control, so the pointer these calls
 * read is always set.
 */
#include "app/services/program/nt_service_control.h"

#include "app/services/program/program_context.h"

namespace qm::services {

int fkt_getservicestatus(ProgramContext& context) { return context.platformServices.serviceControl->status(); }

int fkt_queryserviceconfig(ProgramContext& context) {
  return context.platformServices.serviceControl->queryConfig();
}

int fkt_installservice(ProgramContext& context) { return context.platformServices.serviceControl->install(); }

int fkt_removeservice(ProgramContext& context) { return context.platformServices.serviceControl->remove(); }

int fkt_startservice(ProgramContext& context) { return context.platformServices.serviceControl->start(); }

int fkt_stopservice(ProgramContext& context) { return context.platformServices.serviceControl->stop(); }

}  // namespace qm::services
