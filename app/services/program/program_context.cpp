/*
 * Builds the context shared by one run: the services are checked, then the objects built on them
 * take references to the services the context now owns. Messages go to standard error until the
 * program sets its own notifier and alert display. The machine's real services come from
 * systemPlatformServices.
 */
#include "app/services/program/program_context.h"

#include <iostream>
#include <stdexcept>

#include "app/services/program/program_name.h"
#include "platform/settings/locale_regional_profile.h"
#include "platform/process/syslog_sink.h"
#include "platform/settings/system_registry_store.h"
#include "platform/desktop/xdg_open_launcher.h"

namespace qm::services {
namespace {

// Checked before the members that hold references to the services are built.
PlatformServices complete(PlatformServices services) {
  // All six services must be present; one missing throws before any member holding a reference to
  // a service is built.
  if (!services.registry || !services.systemLog || !services.regionalProfile || !services.documentOpener ||
      !services.counter || !services.serviceControl) {
    throw std::invalid_argument("program context without all its platform services");
  }
  return services;
}

void toStandardError(const std::string& message) { std::cerr << message << '\n'; }

}  // namespace

// The members that take references read them from platformServices, not from the moved-from
// argument; members are built in declaration order, and platformServices is declared before them.
ProgramContext::ProgramContext(platform::ProgramLocation programIn, PlatformServices services)
    : program(std::move(programIn)),
      platformServices(complete(std::move(services))),
      notifier(toStandardError),
      alerts(std::make_unique<StandardErrorAlert>()),
      registry(*platformServices.registry, notifier),
      regionalSettings(*platformServices.regionalProfile, notifier),
      eventLogger(*platformServices.systemLog, fkt_exename(program, false)),
      timer(*platformServices.counter) {}

PlatformServices systemPlatformServices() {
  PlatformServices services;
  services.registry = std::make_unique<platform::SystemRegistryStore>();
  services.systemLog = std::make_unique<platform::SyslogSink>();
  services.regionalProfile = std::make_unique<platform::LocaleRegionalProfile>();
  services.documentOpener = std::make_unique<platform::XdgOpenLauncher>();
  services.counter = std::make_unique<platform::SteadyCounter>();
  // The service control comes from the running program's own folder, not from the location handed
  // to the context.
  services.serviceControl = platform::systemServiceControl(platform::currentProgramLocation().folder);
  return services;
}

}  // namespace qm::services
