// SaturatingCount: a count of values or bytes worked out from a run's counts
// that stays at its saturated value (UINT64_MAX) instead of wrapping, so that
// a need too large to represent still compares as too large.
#pragma once

#include <cstdint>

namespace qv {

class SaturatingCount {
 public:
  static constexpr std::uint64_t saturated = UINT64_MAX;
  constexpr SaturatingCount(const std::uint64_t v = 0) : v_(v) {}  // NOLINT: a count converts
  // A count as the arrays and loops take it: one below 1 counts as 0.
  static constexpr SaturatingCount extent(const long long n) {
    return SaturatingCount(n > 0 ? static_cast<std::uint64_t>(n) : 0U);
  }
  constexpr std::uint64_t value() const noexcept { return v_; }
  friend constexpr SaturatingCount operator+(const SaturatingCount a, const SaturatingCount b) {
    std::uint64_t r = 0;
    return __builtin_add_overflow(a.v_, b.v_, &r) ? SaturatingCount(saturated) : SaturatingCount(r);
  }
  friend constexpr SaturatingCount operator*(const SaturatingCount a, const SaturatingCount b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a.v_, b.v_, &r) ? SaturatingCount(saturated) : SaturatingCount(r);
  }

 private:
  std::uint64_t v_;
};

}  // namespace qv
