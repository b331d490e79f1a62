// One- and two-dimensional arrays indexed from 1, the latter stored column by
// column, as the model state and the solver package expect.
//
// Extents are taken at allocation; a negative extent counts as 0.  Storage is
// value-initialised (zero), which is one of the values an unset array may hold.
// Indexing is unchecked in release builds and asserted in debug builds.
#pragma once

#include <cassert>
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace rt {

template <class T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(int n) { allocate(n); }

  void allocate(int n) { data_.assign(n > 0 ? static_cast<std::size_t>(n) : 0U, T{}); }
  void release() { data_.clear(); data_.shrink_to_fit(); }

  int size() const noexcept { return static_cast<int>(data_.size()); }
  bool empty() const noexcept { return data_.empty(); }
  bool allocated() const noexcept { return !data_.empty(); }

  T& operator()(int i) noexcept {
    assert(i >= 1 && i <= size());
    return data_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const noexcept {
    assert(i >= 1 && i <= size());
    return data_[static_cast<std::size_t>(i - 1)];
  }

  // Address of element 1 (the Fortran-style "first element" argument).
  T* data() noexcept { return data_.data(); }
  const T* data() const noexcept { return data_.data(); }
  std::span<T> span() noexcept { return data_; }
  std::span<const T> span() const noexcept { return data_; }
  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

 private:
  std::vector<T> data_;
};

template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(int n1, int n2) { allocate(n1, n2); }

  void allocate(int n1, int n2) {
    n1_ = n1 > 0 ? n1 : 0;
    n2_ = n2 > 0 ? n2 : 0;
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), T{});
  }
  void release() { n1_ = n2_ = 0; data_.clear(); data_.shrink_to_fit(); }

  int rows() const noexcept { return n1_; }
  int cols() const noexcept { return n2_; }
  bool allocated() const noexcept { return !data_.empty(); }

  T& operator()(int i, int j) noexcept {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return data_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) + static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i, int j) const noexcept {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return data_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) + static_cast<std::size_t>(i - 1)];
  }

  T* data() noexcept { return data_.data(); }
  const T* data() const noexcept { return data_.data(); }
  // Column j as a contiguous span of rows() values.
  std::span<T> column(int j) noexcept {
    return {data_.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_), static_cast<std::size_t>(n1_)};
  }
  std::span<const T> column(int j) const noexcept {
    return {data_.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_), static_cast<std::size_t>(n1_)};
  }
  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

 private:
  int n1_ = 0;
  int n2_ = 0;
  std::vector<T> data_;
};

}  // namespace rt
