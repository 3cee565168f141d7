#pragma once

// The read-ahead of an input file. It grows by a whole chunk before each read from DOS and
// shrinks to what the read gave, so its new bytes are left as they are, not zeroed first: DOS
// writes every byte that is then kept.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillbex::dos {

template <typename T>
struct UnzeroedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <typename U>
  explicit UnzeroedAllocator(const UnzeroedAllocator<U>& /*other*/) noexcept {}

  // A value-initialising resize default-initialises instead, which leaves a byte as it is.
  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

using ReadAheadBytes = std::vector<uint8_t, UnzeroedAllocator<uint8_t>>;

}  // namespace quillbex::dos
