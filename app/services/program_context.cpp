/*
 * Builds a program's ProgramContext from its location and platform services, and supplies the set
 * of services that a real run uses. The services are checked and moved into the context first. The
 * registry, regional settings, event logger and timer are then built on references into them, so
 * platformServices must live as long as those members do. The notifier starts out writing to
 * standard error and the alerts start as a StandardErrorAlert; both can be replaced after
 * construction.
 */
#include "app/services/program_context.h"

#include <iostream>
#include <stdexcept>

#include "app/services/program_name.h"
#include "platform/autostart_registry_store.h"
#include "platform/file_registry_store.h"
#include "platform/locale_regional_profile.h"
#include "platform/syslog_sink.h"
#include "platform/xdg_open_launcher.h"
#include "platform/xdg_paths.h"

namespace qm::services {
namespace {

// Checked before the members that hold references to the services are built.
PlatformServices complete(PlatformServices services) {
  if (!services.registry || !services.systemLog || !services.regionalProfile || !services.documentOpener ||
      !services.counter) {
    throw std::invalid_argument("program context without all its platform services");
  }
  return services;
}

void toStandardError(const std::string& message) { std::cerr << message << '\n'; }

// The autostart entries wrap the file store, so the store must outlive them.
class SystemRegistryStore : public platform::RegistryStore {
 public:
  // file_ is declared before autostart_, so it is built first and destroyed last. The registry
  // file sits under the configuration home in Quillmark/registry, and the entries go in its
  // autostart folder.
  SystemRegistryStore()
      : file_(platform::xdgConfigHome() / "Quillmark" / "registry"),
        autostart_(file_, platform::xdgConfigHome() / "autostart") {}
  // Every call goes to the autostart store, never to file_ directly.
  bool createKey(const std::string& keyPath) override { return autostart_.createKey(keyPath); }
  platform::RegistryLookup readValue(const std::string& keyPath, const std::string& name) const override {
    return autostart_.readValue(keyPath, name);
  }
  bool writeValue(const std::string& keyPath, const std::string& name, const platform::RegistryValue& value) override {
    return autostart_.writeValue(keyPath, name, value);
  }
  bool deleteValue(const std::string& keyPath, const std::string& name) override {
    return autostart_.deleteValue(keyPath, name);
  }

 private:
  platform::FileRegistryStore file_;
  platform::AutostartRegistryStore autostart_;
};

}  // namespace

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
  services.registry = std::make_unique<SystemRegistryStore>();
  services.systemLog = std::make_unique<platform::SyslogSink>();
  services.regionalProfile = std::make_unique<platform::LocaleRegionalProfile>();
  services.documentOpener = std::make_unique<platform::XdgOpenLauncher>();
  services.counter = std::make_unique<platform::SteadyCounter>();
  return services;
}

}  // namespace qm::services
