// Reader handles: 32-bit IDs naming a slot and its generation, never
// pointers, so a stale, forged or foreign handle finds nothing instead of
// freed memory. 0 means "no file".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qm::readers {

template <typename T>
class HandleTable {
 public:
  static constexpr std::uint32_t kNoHandle = 0;
  static constexpr std::size_t kMaxSlots = 0xFFFF;  // slot numbers 1..0xFFFF fit 16 bits

  // Takes ownership and returns the new handle; kNoHandle when full.
  std::uint32_t add(std::unique_ptr<T> object) {
    std::lock_guard lock(mutex_);
    std::size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else if (slots_.size() < kMaxSlots) {
      slot = slots_.size();
      slots_.push_back({});
    } else {
      return kNoHandle;
    }
    slots_[slot].object = std::move(object);
    return makeHandle(slot, slots_[slot].generation);
  }

  // The object of a live handle, else nullptr. Valid until the handle is taken.
  T* get(std::uint32_t handle) const {
    std::lock_guard lock(mutex_);
    const Slot* s = find(handle);
    return s ? s->object.get() : nullptr;
  }

  // Removes a live handle and hands its object back; nullptr when not live.
  std::unique_ptr<T> take(std::uint32_t handle) {
    std::lock_guard lock(mutex_);
    Slot* s = const_cast<Slot*>(find(handle));
    if (!s) return nullptr;
    auto object = std::move(s->object);
    // A new generation makes every copy of the old handle stale.
    s->generation = static_cast<std::uint16_t>(s->generation + 1 == 0 ? 1 : s->generation + 1);
    free_.push_back(static_cast<std::size_t>(s - slots_.data()));
    return object;
  }

 private:
  struct Slot {
    std::unique_ptr<T> object;
    std::uint16_t generation = 1;
  };

  static std::uint32_t makeHandle(std::size_t slot, std::uint16_t generation) {
    return (static_cast<std::uint32_t>(generation) << 16) | static_cast<std::uint32_t>(slot + 1);
  }

  const Slot* find(std::uint32_t handle) const {
    const std::size_t slotNumber = handle & 0xFFFF;
    if (slotNumber == 0 || slotNumber > slots_.size()) return nullptr;
    const Slot& s = slots_[slotNumber - 1];
    if (!s.object || s.generation != (handle >> 16)) return nullptr;
    return &s;
  }

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
};

}  // namespace qm::readers
