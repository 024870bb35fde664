/*
 * Builds the ProgramContext that the services tests run against, from fakes and a registry store
 * kept in the temporary program folder. The constructor keeps raw pointers to the log,
 * service-control and alert fakes before handing their ownership to the services and the context.
 * The accessors therefore reach the very objects the context calls, and these pointers stay valid
 * while context_ lives. The startup separators are set to match the regional profile the context
 * is given.
 */
#include "app/services/program/tests/test_context.h"

#include <chrono>

#include "platform/desktop/document_opener.h"
#include "platform/files/file_replace.h"
#include "platform/process/performance_counter.h"
#include "platform/settings/regional_profile.h"
#include "platform/settings/system_registry_store.h"

namespace qm::services {
TestContext::TestContext(const std::string& programName) {
  using namespace std::chrono;
  PlatformServices services;
  // The registry file and the autostart entries both live in the temporary folder, so nothing
  // reaches the user's configuration.
  services.registry = std::make_unique<platform::SystemRegistryStore>(dir_ / "registry", dir_ / "autostart");
  auto log = std::make_unique<platform::RecordingLogSink>();
  log_ = log.get();
  services.systemLog = std::move(log);
  services.regionalProfile = std::make_unique<platform::FixedRegionalProfile>(std::map<std::string, std::string>{
      {"sShortDate", "dd.MM.yyyy"}, {"sTime", ":"}, {"sDecimal", ","}, {"sList", ";"}});
  services.documentOpener = std::make_unique<platform::RecordingDocumentOpener>();
  services.counter = std::make_unique<platform::FakeCounter>(1000);
  auto serviceControl = std::make_unique<platform::FakeServiceControl>();
  serviceControl_ = serviceControl.get();
  services.serviceControl = std::move(serviceControl);
  context_ = std::make_unique<ProgramContext>(platform::ProgramLocation{dir_.path().string(), programName},
                                              std::move(services));
  auto alerts = std::make_unique<RecordingAlertDisplay>();
  alerts_ = alerts.get();
  // Replaces the context's standard-error alert, so alerts are kept for inspection instead of
  // printed.
  context_->alerts = std::move(alerts);
  context_->now = [] { return Clock::time_point(sys_days(year(2024) / May / 24) + 13h + 5min + 9s); };
  context_->startup.optionfilepath = (dir_.path() / "Quillmark.ini").string();
  // These mirror the profile above: list ";", decimal ",", date "." from "dd.MM.yyyy", time ":".
  // The thousands separator "." has no profile entry.
  context_->startup.ListSeparator = ";";
  context_->startup.DecimalSymbol = ",";
  context_->startup.ThousandSeparator = ".";
  context_->startup.DateSeparator = ".";
  context_->startup.TimeSeparator = ":";
}

std::string TestContext::errorLog() const { return platform::readWholeFile(dir_.path() / "error.log").value_or(""); }

}  // namespace qm::services
