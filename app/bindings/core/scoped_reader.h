// The reader handle a binding procedure works with: the caller's, left open,
// or one the procedure opens by path and always closes again.
#pragma once

#include <cstdint>
#include <functional>

namespace qm::bindings {

class ScopedReader {
 public:
  // Returns the library's status and writes the new handle.
  using Open = std::function<std::int32_t(std::uint32_t& handle)>;
  using Close = std::function<void(std::uint32_t handle)>;

  // Uses `given` when it is not 0; else opens. A failed open (any status but
  // 0) leaves no handle, whatever the library wrote.
  ScopedReader(std::uint32_t given, const Open& open, Close close);
  ~ScopedReader();
  ScopedReader(const ScopedReader&) = delete;
  ScopedReader& operator=(const ScopedReader&) = delete;
  // The handle and the duty to close it move; the source is left without.
  ScopedReader(ScopedReader&& other) noexcept;
  ScopedReader& operator=(ScopedReader&&) = delete;

  std::uint32_t handle() const { return handle_; }
  bool isOpen() const { return handle_ != 0; }

 private:
  std::uint32_t handle_ = 0;
  bool owned_ = false;
  Close close_;
};

}  // namespace qm::bindings
