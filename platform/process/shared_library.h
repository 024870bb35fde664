// Shared libraries loaded at run time by absolute path, and their exported
// functions looked up by name.
#pragma once

#include <memory>
#include <string>

namespace qm::platform {

class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  // The address of the exported name, or nullptr when the library lacks it.
  virtual void* symbol(const std::string& name) const = 0;
};

class SharedLibraryLoader {
 public:
  virtual ~SharedLibraryLoader() = default;
  // Loads the library file at the absolute path. Throws std::runtime_error,
  // with the system's reason, when it cannot be loaded.
  virtual std::unique_ptr<SharedLibrary> open(const std::string& path) const = 0;
};

// dlopen with every symbol bound at load time and kept local to the library;
// the library is unloaded when its object goes.
class DlopenLoader : public SharedLibraryLoader {
 public:
  std::unique_ptr<SharedLibrary> open(const std::string& path) const override;
};

}  // namespace qm::platform
