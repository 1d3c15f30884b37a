#pragma once
// Owns one of the host's resources (a file descriptor, a handle) and gives
// it back when it goes, on every path. `Traits` says what the resource is:
//
//   struct Traits {
//     using Value = int;
//     static Value none();            // no resource
//     static bool valid(Value);       // a resource to give back
//     static void close(Value);       // gives it back, keeping the last error
//   };

namespace zorvik::serial {

template <typename Traits>
class Owned {
 public:
  using Value = typename Traits::Value;

  Owned() = default;
  explicit Owned(Value value) : value_(value) {}
  ~Owned() { reset(); }
  Owned(Owned&& other) noexcept : value_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Value get() const { return value_; }
  explicit operator bool() const { return Traits::valid(value_); }
  Value release() {
    const Value value = value_;
    value_ = Traits::none();
    return value;
  }
  void reset(Value value = Traits::none()) {
    if (Traits::valid(value_)) Traits::close(value_);
    value_ = value;
  }

 private:
  Value value_ = Traits::none();
};

}  // namespace zorvik::serial
