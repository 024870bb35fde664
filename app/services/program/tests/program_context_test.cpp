// The context that owns a program's shared records and services.
#include "app/services/program/program_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/settings/file_registry_store.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

// Fakes for every service. The regional profile knows only the decimal symbol, which the context's
// regionalSettings reads back below.
PlatformServices fakeServices(const std::filesystem::path& registryFile) {
  PlatformServices services;
  services.registry = std::make_unique<platform::FileRegistryStore>(registryFile);
  services.systemLog = std::make_unique<platform::RecordingLogSink>();
  services.regionalProfile = std::make_unique<platform::FixedRegionalProfile>(
      std::map<std::string, std::string>{{"sDecimal", ","}});
  services.documentOpener = std::make_unique<platform::RecordingDocumentOpener>();
  services.counter = std::make_unique<platform::FakeCounter>(1000);
  services.serviceControl = std::make_unique<platform::FakeServiceControl>();
  return services;
}

TEST(ProgramContext, ServicesUseTheHookTheProgramSets) {
  testsupport::TempDir dir;
  ProgramContext context({"/opt/qm", "Quillmark.exe"}, fakeServices(dir / "registry"));
  std::vector<std::string> told;
  // The notifier is replaced after construction, and the registry reports through this
  // replacement, so a hook set at any time after construction takes effect.
  context.notifier = [&](const std::string& message) { told.push_back(message); };
  // A key path of this form draws exactly one notice, with the path placed after a blank line.
  context.registry.fkt_regcreatekey("SOFTWARE\\X");
  ASSERT_EQ(1u, told.size());
  EXPECT_EQ("Incorrect Format:\n\nSOFTWARE\\X", told[0]);
  EXPECT_EQ(",", context.regionalSettings.DecimalSymbol());

  // The log source is the program name without its extension: "Quillmark.exe" gives "Quillmark".
  context.eventLogger.WriteLog("x", 2);
  const auto& log = static_cast<platform::RecordingLogSink&>(*context.platformServices.systemLog);
  ASSERT_EQ(1u, log.entries.size());
  EXPECT_EQ("Quillmark", log.entries[0].source);
}

TEST(ProgramContext, EveryServiceMustBeGiven) {
  testsupport::TempDir dir;
  // Each lambda removes one service from an otherwise complete set, and construction with that set
  // must throw invalid_argument.
  const std::function<void(PlatformServices&)> drops[] = {
      [](PlatformServices& s) { s.counter.reset(); },
      [](PlatformServices& s) { s.serviceControl.reset(); },
  };
  for (const auto& drop : drops) {
    auto services = fakeServices(dir / "registry");
    drop(services);
    EXPECT_THROW(ProgramContext({"/opt/qm", "Quillmark"}, std::move(services)), std::invalid_argument);
  }
}

TEST(ProgramContext, SystemServicesKeepTheRegistryInTheUsersConfiguration) {
  testsupport::TempDir dir;
  // XDG_CONFIG_HOME points into the temporary folder, so the system registry store writes its file
  // and its autostart entries there.
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  ProgramContext context(platform::currentProgramLocation(), systemPlatformServices());
  context.registry.fkt_regcreatekey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark");
  context.registry.fkt_regsetstring("HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark", "protection", "0");
  EXPECT_TRUE(std::filesystem::exists(dir / "Quillmark" / "registry"));

  const std::string run = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  // A value under the Run key also appears as a desktop autostart entry, and reading it back gives
  // the command text unchanged.
  context.registry.fkt_regsetstring(run, "Quillmark", "\"/opt/qm/Quillmark\"");
  EXPECT_TRUE(std::filesystem::exists(dir / "autostart" / "Quillmark.desktop"));
  EXPECT_EQ("\"/opt/qm/Quillmark\"", context.registry.fkt_reggetstring(run, "Quillmark"));
  // Deleting the value removes the autostart entry again.
  context.registry.sub_regdeletevalue(0x80000002, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Quillmark");
  EXPECT_FALSE(std::filesystem::exists(dir / "autostart" / "Quillmark.desktop"));
}

}  // namespace
}  // namespace qm::services
