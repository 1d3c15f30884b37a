#pragma once
// A port that takes a text one character at a time: a serial device, a file
// or another path that takes bytes. It sends a text as a line needs it:
// before each character a byte the radio sent is taken off the line, the
// port waits until the character before has left the host (so that each
// goes out as it is echoed) and the character is written; after the first
// that fails none is written, and the text must have left the host by its
// deadline. Each host's device port gives the steps below.

#include <cstdint>
#include <string>

#include "serial/line_settings.h"
#include "serial/port.h"

namespace zorvik::serial {

class CharacterPort : public Port {
 public:
  // A port whose characters go out on `line`.
  explicit CharacterPort(const LineSettings& line) : character_ms_(line_time_ms(1, line)) {}

  Delivery send_text(std::string_view text, SendObserver& observer,
                     const clock::Deadline& deadline) override;
  LineStatus ask(std::string_view query, const clock::Deadline& deadline,
                 const std::function<bool(std::string_view piece)>& take) override;
  const Failure& failure() const override { return failure_; }

 protected:
  // Hands `byte` to the line, waiting at most `bound_ms` for room.
  virtual LineStatus write_byte(std::uint8_t byte, int bound_ms) = 0;

  // Takes one byte the radio has sent off the line, if one is waiting;
  // never waits. False when none is waiting (or the port has no line).
  virtual bool take_waiting(std::uint8_t& byte) = 0;

  // Waits at most `bound_ms` until the port can take the next character:
  // until the one before it has left the host.
  virtual LineStatus wait_ready(int bound_ms) = 0;

  // Waits at most `bound_ms` until everything written has left the host.
  virtual LineStatus drain(int bound_ms) = 0;

  // Sets failure() and says the step failed.
  LineStatus set_failure(FailureKind kind, std::string reason, int error_number = 0) {
    failure_ = Failure{std::move(reason), kind, error_number};
    return LineStatus::failed;
  }

 private:
  long character_ms_;
  Failure failure_;
};

}  // namespace zorvik::serial
