#pragma once
// An open port to the radio, and the host's service that opens its devices.
// A port is a serial device, a file, another path that takes bytes or a
// connection to another machine; every operation that can wait is given
// its bound in milliseconds and says what happened when it ran out. One
// implementation per host or transport; tests use the fake in
// fake_serial_service.h. A port is opened by its COM number through
// open_port (open_port.h).

#include <cstdint>
#include <memory>
#include <string>

#include "clock/clock.h"
#include "serial/result.h"

namespace zorvik::serial {

// What became of one write, read or wait.
enum class LineStatus {
  done,       // it happened
  timed_out,  // the bound ran out first; the port is still there
  failed,     // the port refused or went away; Port::error() says why
};

class Port {
 public:
  // Closing lets what is still queued go out, within `drain_bound_ms`
  // (discarding it when it is stuck), and releases the port to other runs.
  virtual ~Port() = default;

  // Hands `byte` to the line, waiting at most `bound_ms` for room.
  virtual LineStatus write_byte(std::uint8_t byte, int bound_ms) = 0;

  // Takes one byte the radio has sent off the line, if one is waiting;
  // never waits. False when none is waiting (or the port has no line).
  virtual bool take_waiting(std::uint8_t& byte) = 0;

  // Waits at most `bound_ms` for bytes from the radio and appends what has
  // arrived, at most `most` bytes, to `into`: `done` once at least one came,
  // `timed_out` when none did. A path with no line never answers.
  virtual LineStatus read(std::string& into, std::size_t most, int bound_ms) = 0;

  // Waits at most `bound_ms` until the port can take the next character:
  // on a serial line until the one before it has left the host, so each
  // goes out as it is echoed; on a connection to another machine at once,
  // since its writes wait for room themselves and a wait for the other end
  // to acknowledge each character would cost a round trip apiece.
  virtual LineStatus wait_ready(int bound_ms) = 0;

  // Waits at most `bound_ms` until everything written has left the host.
  virtual LineStatus drain(int bound_ms) = 0;

  // drain() for a query, whose answer is read next: a port that hands on
  // whole texts asks for the answer with it.
  virtual LineStatus drain_asking(int bound_ms) { return drain(bound_ms); }

  // Called once the text (and what followed it) is written, before the
  // port is closed: waits until what was written is where it goes, or says
  // why it is not (`failed`, error() saying why). A port whose bytes are
  // gone once they have left the host is done at once; a connection to a
  // serial server waits, within its bounds, for the server to show it has
  // them. `answered`: the radio has answered since, so they arrived.
  virtual LineStatus finish(bool answered) {
    (void)answered;
    return LineStatus::done;
  }

  // Why the last operation that failed did, in the system's words ("No
  // space left on device"); "" when none has failed.
  virtual const std::string& error() const = 0;

  // A port is opened held for this run alone. Letting it go lets other runs
  // use it while this one waits for its operator: it stays open with its
  // line set, but nothing is written, read or drained on it until it is
  // taken back. A port that cannot be shared (a connection to another
  // machine) stays held, and taking it back is then done at once.
  virtual void let_go() {}

  // Holds the let-go port for this run alone again, waiting at most
  // `lock_wait_ms` (bounds.h) for a run that holds it, with its line as it
  // was opened (set again when another run changed it meanwhile); or a
  // problem in the words port_problems.h gives, without the port's name.
  virtual Result<> take_back() { return Done{}; }
};

class Network;
struct ResolvedPort;

// The host's side of opening a port: its devices and its sockets. Which
// one a port needs, and how a failure is reported, open_port (open_port.h)
// decides, the same on every host.
class SerialService {
 public:
  // Every bound of the ports it opens, and of opening them, is measured on
  // `clock`, which outlives them.
  explicit SerialService(clock::Clock& clock) : clock_(clock) {}
  virtual ~SerialService() = default;

  // The device COM `number` stands for when the settings name none.
  virtual std::string default_device(int number) const = 0;

  // Opens the device `port.device` (a path, not a network name) with
  // `port.line`. A device that another run holds is waited for, at most
  // `lock_wait_ms` (bounds.h). A problem is in the words port_problems.h
  // gives, without the port's name.
  virtual Result<std::unique_ptr<Port>> open_device(const ResolvedPort& port) = 0;

  // The host's connections, for network ports.
  virtual std::shared_ptr<Network> network() = 0;

  // The clock its bounds run on, for the waits at its ports' users.
  clock::Clock& clock() const { return clock_; }

 private:
  clock::Clock& clock_;
};

// The host's serial service, for a real run, on `clock`.
std::unique_ptr<SerialService> make_host_serial_service(clock::Clock& clock);

}  // namespace zorvik::serial
