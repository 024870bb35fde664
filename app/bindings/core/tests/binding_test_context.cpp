/*
 * Builds a ProgramContext for binding tests over fake platform services rooted in a temporary
 * folder, and swaps in a recording alert display. Tests then read back which procedures were named
 * in the error reports shown. The display is reached through a raw pointer after the context takes
 * ownership, so it lives exactly as long as context_.
 */
#include "app/bindings/core/tests/binding_test_context.h"

#include <map>

#include "platform/settings/file_registry_store.h"

namespace qm::bindings::test {
namespace {

constexpr char kFunctionLabel[] = "Function: ";

services::PlatformServices fakeServices(const std::filesystem::path& folder) {
  services::PlatformServices services;
  // The registry is a file store under the temporary folder, so registry writes of a test land
  // there.
  services.registry = std::make_unique<platform::FileRegistryStore>(folder / "registry");
  services.systemLog = std::make_unique<platform::RecordingLogSink>();
  services.regionalProfile = std::make_unique<platform::FixedRegionalProfile>(std::map<std::string, std::string>{
      {"sShortDate", "dd.MM.yyyy"}, {"sTime", ":"}, {"sDecimal", "."}, {"sDate", "."}});
  services.documentOpener = std::make_unique<platform::RecordingDocumentOpener>();
  services.counter = std::make_unique<platform::FakeCounter>(1000);
  services.serviceControl = std::make_unique<platform::FakeServiceControl>();
  return services;
}

}  // namespace

BindingTestContext::BindingTestContext()
    : context_(std::make_unique<services::ProgramContext>(platform::ProgramLocation{folder_.path().string(), "Quillmark"},
                                                          fakeServices(folder_.path()))) {
  auto alerts = std::make_unique<services::RecordingAlertDisplay>();
  // The pointer is taken before the move, since alerts is empty afterwards.
  alerts_ = alerts.get();
  context_->alerts = std::move(alerts);
  context_->options.decseparator = ".";
}

std::vector<std::string> BindingTestContext::reportedProcedures() const {
  std::vector<std::string> procedures;
  for (const auto& shown : alerts_->shown) {
    const std::string& text = shown.sMessage;
    const std::size_t start = text.find(kFunctionLabel);
    if (start == std::string::npos) continue;
    // sizeof counts the label's NUL, hence - 1. The name runs to the first CR or LF, or to the end
    // when there is none, because substr clamps npos - from; e.g. "Function: ReadX\r\n" gives
    // "ReadX".
    const std::size_t from = start + sizeof kFunctionLabel - 1;
    procedures.push_back(text.substr(from, text.find_first_of("\r\n", from) - from));
  }
  return procedures;
}

}  // namespace qm::bindings::test
