#pragma once
// The clock every bounded wait at the port is measured on: monotonic, in
// milliseconds, so that a change of the system's time cannot stretch or cut
// a bound.

#include <chrono>

namespace zorvik::serial {

inline long long monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What is left, in milliseconds, of a bound that ends at `deadline`
// (monotonic_ms time); never below zero.
inline int left_ms(long long deadline) {
  const long long left = deadline - monotonic_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace zorvik::serial
