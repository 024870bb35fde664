/*
 * Loads a library by absolute path with dlopen and wraps the handle in an object that looks up
 * symbols with dlsym and closes the handle when destroyed; load failures become std::runtime_error
 * carrying dlerror's text.
 */
#include "platform/process/shared_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace qm::platform {
namespace {

class DlopenLibrary : public SharedLibrary {
 public:
  explicit DlopenLibrary(void* handle) : handle_(handle) {}
  ~DlopenLibrary() override { ::dlclose(handle_); }
  DlopenLibrary(const DlopenLibrary&) = delete;
  DlopenLibrary& operator=(const DlopenLibrary&) = delete;

  void* symbol(const std::string& name) const override { return ::dlsym(handle_, name.c_str()); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<SharedLibrary> DlopenLoader::open(const std::string& path) const {
  // A bare name would make dlopen search the system folders.
  if (path.empty() || path.front() != '/') throw std::runtime_error("not an absolute library path: " + path);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, and then the message falls back to naming the path.
    const char* reason = ::dlerror();
    throw std::runtime_error(reason ? reason : "cannot load " + path);
  }
  return std::make_unique<DlopenLibrary>(handle);
}

}  // namespace qm::platform
