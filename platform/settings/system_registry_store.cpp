/*
 * Places the system store's registry file at <config home>/Quillmark/registry and its autostart
 * folder at <config home>/autostart; without a config home, neither path is given.
 */
#include "platform/settings/system_registry_store.h"

#include "platform/settings/xdg_paths.h"

namespace qm::platform {
namespace {

std::optional<std::filesystem::path> below(const std::optional<std::filesystem::path>& folder,
                                           const std::filesystem::path& name) {
  return folder ? std::optional(*folder / name) : std::nullopt;
}

}  // namespace

SystemRegistryStore::SystemRegistryStore() : SystemRegistryStore(configHomeToKeepIn()) {}

SystemRegistryStore::SystemRegistryStore(const std::optional<std::filesystem::path>& configHome)
    : SystemRegistryStore(below(configHome, std::filesystem::path("Quillmark") / "registry"),
                          below(configHome, "autostart")) {}

}  // namespace qm::platform
