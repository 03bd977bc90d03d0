// Overrides a process-wide variable for the rest of a scope: the old value comes back
// when the scope ends, however the test leaves it.
#pragma once

#include <utility>

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) : variable_(variable), saved_(std::move(variable)) {
    variable_ = std::move(value);
  }
  // Keeps the current value for restoring without changing it.
  explicit ScopedValue(T& variable) : variable_(variable), saved_(variable) {}
  ~ScopedValue() { variable_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

template <typename T, typename U>
ScopedValue(T&, U) -> ScopedValue<T>;
