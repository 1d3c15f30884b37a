#pragma once
// How a step that can fail says how it went, across the serial and run
// layers: its value, or a problem, one line in words for a report that
// carries the reason (the system's, the server's, the setting's).
//
//   Result<int> r = parse(...);
//   if (!r) report(r.problem());
//   return Failure{"cannot open: " + reason};   // from a function giving Result<T>

#include <optional>
#include <string>
#include <utility>

namespace zorvik::serial {

// The problem a step gives instead of its value.
struct Failure {
  std::string problem;
};

// The value of a step that has none to give but can still fail.
struct Done {};

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}                      // NOLINT: a value is a success
  Result(Failure failure) : problem_(std::move(failure.problem)) {}  // NOLINT: likewise

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Why there is no value; "" when there is one.
  const std::string& problem() const { return problem_; }

 private:
  std::optional<T> value_;
  std::string problem_;
};

}  // namespace zorvik::serial
