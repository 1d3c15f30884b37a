#pragma once
// The four operations of the host's serial port service that the link is
// built on: initialise, send, receive and status. One implementation per
// host; tests use a fake.

#include <cstdint>
#include <memory>
#include <string>

#include "serial/line_status.h"

namespace zorvik::serial {

class SerialService {
 public:
  virtual ~SerialService() = default;

  // Sets up COM `port` with the line parameters in `setup`. Returns "" when
  // the port is ready; otherwise one line saying why it cannot be used
  // (naming COMn, the device and the system's reason). An unusable port then
  // behaves like one that is not fitted: nothing is waiting, the transmitter
  // reads empty, and every send returns the time-out bit.
  virtual std::string initialise(int port, std::uint8_t setup) = 0;

  // Hands `ch` to the line. Bounded (about 2 s); the time-out bit is set in
  // the result when the character could not be sent.
  virtual LineStatus send(std::uint8_t ch) = 0;

  // Takes one received character off the line; 0 when none is waiting.
  virtual std::uint8_t receive() = 0;

  // The line status now. When the transmitter is still busy it first waits
  // up to one character time (about 2 ms at 4800 baud) for it to empty, so a
  // caller that polls does not spin.
  virtual LineStatus status() = 0;
};

// The host's serial service, for a real run.
std::unique_ptr<SerialService> make_host_serial_service();

}  // namespace zorvik::serial
