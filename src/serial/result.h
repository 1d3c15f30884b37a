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

// What kind of failure a problem is, for the decisions made on it; its
// words are for people only.
enum class FailureKind {
  refused,    // the device, the server or the settings would not have it
  busy,       // another program holds the port
  closed,     // the line hung up, the connection closed or was reset
  timed_out,  // a bound ran out
  system,     // the system said no: `error_number` says why
  protocol,   // the other end broke its protocol (a flood, a reply out of turn)
};

// The problem a step gives instead of its value.
struct Failure {
  std::string problem;
  FailureKind kind = FailureKind::refused;
  int error_number = 0;  // for FailureKind::system: the system's number (errno)
};

// The value of a step that has none to give but can still fail.
struct Done {};

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT: a value is a success
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: likewise

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Why there is no value; "" when there is one.
  const std::string& problem() const { return failure_.problem; }
  // The failure whole, its kind with it.
  const Failure& failure() const { return failure_; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

}  // namespace zorvik::serial
