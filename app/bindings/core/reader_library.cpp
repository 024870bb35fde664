/*
 * Binds a reader library's exports on demand: resolve() opens the library by its folder path at
 * the first call and keeps it, then looks up the export. A failed load keeps nothing, so the next
 * call tries to open again.
 */
#include "app/bindings/core/reader_library.h"

namespace qm::bindings {

ReaderLibrary::ReaderLibrary(std::shared_ptr<const platform::SharedLibraryLoader> loader, std::string programFolder,
                             std::string name)
    : loader_(std::move(loader)), folder_(std::move(programFolder)), name_(std::move(name)) {}

std::string ReaderLibrary::path() const { return folder_ + "/" + name_ + ".so"; }

void* ReaderLibrary::resolve(const std::string& exportName) {
  if (!loaded_) {
    try {
      loaded_ = loader_->open(path());
    } catch (const std::exception& e) {
      // The loader's message goes into the BindingError with the path, so the report says which
      // library failed and why.
      throw BindingError("reader library " + path() + " cannot be loaded: " + e.what());
    }
  }
  void* address = loaded_->symbol(exportName);
  if (!address) throw BindingError("reader library " + path() + " has no function " + exportName);
  return address;
}

}  // namespace qm::bindings
