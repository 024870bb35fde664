// One reader library of the program folder, loaded on the first call of any
// of its functions and each function resolved on its own first call; both
// stay bound for the rest of the run. A missing library or function is a
// run-time error of the call that needed it, so other families keep working.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/process/shared_library.h"

namespace qm::bindings {

// Raised by a call whose library or function cannot be bound.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ReaderLibrary {
 public:
  // `name` is the deliverable's name without ".so" ("DllQNFileAccess").
  ReaderLibrary(std::shared_ptr<const platform::SharedLibraryLoader> loader, std::string programFolder,
                std::string name);

  std::string path() const;

  // The exported function's address; loads the library first when needed.
  // Throws BindingError when the library cannot be loaded (tried again at the
  // next call) or does not export the name.
  void* resolve(const std::string& exportName);

  // A callable that binds the export at its first call and throws
  // BindingError from that call when it cannot. The callable keeps the
  // library alive.
  template <typename Signature>
  static std::function<Signature> bind(const std::shared_ptr<ReaderLibrary>& library, std::string exportName);

 private:
  std::shared_ptr<const platform::SharedLibraryLoader> loader_;
  std::string folder_;
  std::string name_;
  std::unique_ptr<platform::SharedLibrary> loaded_;
};

namespace detail {

template <typename Signature>
struct LazyExport;

template <typename Result, typename... Args>
struct LazyExport<Result(Args...)> {
  std::shared_ptr<ReaderLibrary> library;
  std::string exportName;
  Result (*bound)(Args...) = nullptr;

  Result operator()(Args... args) {
    if (!bound) bound = reinterpret_cast<Result (*)(Args...)>(library->resolve(exportName));
    return bound(args...);
  }
};

}  // namespace detail

template <typename Signature>
std::function<Signature> ReaderLibrary::bind(const std::shared_ptr<ReaderLibrary>& library, std::string exportName) {
  return detail::LazyExport<Signature>{library, std::move(exportName)};
}

}  // namespace qm::bindings
