// Everything one run of a program shares: its shared records, its service
// objects and the operating-system services they stand on. Tests build their
// own context with fakes.
#pragma once

#include <functional>
#include <memory>

#include "app/services/reports/alert_display.h"
#include "app/services/helpers/clock_text.h"
#include "app/services/ini_registry/custom_registry.h"
#include "app/services/reports/event_logger.h"
#include "app/services/reports/notifier.h"
#include "app/services/options/option_file_settings.h"
#include "app/services/helpers/regional_settings.h"
#include "app/services/program/runtime_flags.h"
#include "app/services/program/startup_settings.h"
#include "app/services/program/target_name_elements.h"
#include "app/services/helpers/twips.h"
#include "app/services/helpers/x_timer.h"
#include "platform/desktop/document_opener.h"
#include "platform/process/performance_counter.h"
#include "platform/process/program_location.h"
#include "platform/settings/regional_profile.h"
#include "platform/service_control/service_control.h"
#include "platform/settings/registry_store.h"
#include "platform/process/system_log.h"

namespace qm::services {

struct PlatformServices {
  std::unique_ptr<platform::RegistryStore> registry;
  std::unique_ptr<platform::SystemLogSink> systemLog;
  std::unique_ptr<platform::RegionalProfile> regionalProfile;
  std::unique_ptr<platform::DocumentOpener> documentOpener;
  std::unique_ptr<platform::PerformanceCounter> counter;
  std::unique_ptr<platform::ServiceControl> serviceControl;  // of the service of the program's folder
};

struct ProgramContext {
  // Every service must be given.
  ProgramContext(platform::ProgramLocation program, PlatformServices services);
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  const platform::ProgramLocation program;
  const PlatformServices platformServices;  // declared before the objects that use them

  // Shows what this layer must tell the user; standard error until the
  // program sets its own (a message box, or the error report).
  Notifier notifier;
  // The error report's alert windows; standard error until the program sets its own.
  std::unique_ptr<AlertDisplay> alerts;
  // The time the logs and alerts write; tests fix it.
  std::function<Clock::time_point()> now = Clock::now;

  StartupSettings startup;
  OptionFileSettings options;
  RuntimeFlags runtime;
  TargetNameElements targetNameElements;
  ScreenResolution screen;

  CustomRegistry registry;
  clsRegionalSettings regionalSettings;
  cls_EventLogger eventLogger;  // entries under the program's name
  xTimer timer;
};

// The services of this machine: the registry store in the user's
// configuration folder with the autostart key on the XDG autostart folder,
// syslog, the locale of the environment, xdg-open, the steady clock and the
// control of the service beside the running program (systemd, or its
// pid-file form where systemd does not run).
PlatformServices systemPlatformServices();

}  // namespace qm::services
