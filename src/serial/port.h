#pragma once
// An open port to the radio, and the host's service that opens its devices.
// A port is a serial device, a file, another path that takes bytes or a
// connection to another machine; it carries a whole text, and says how much
// of it reached the far end. Every operation that can wait is given its
// bound and says what happened when it ran out. One implementation per host
// or transport (a port that takes characters one at a time builds on
// character_port.h); tests use the fake in fake_serial_service.h. A port is
// opened by its COM number through open_port (open_port.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/result.h"

namespace zorvik::serial {

// What became of one wait.
enum class LineStatus {
  done,       // it happened
  timed_out,  // the bound ran out first; the port is still there
  failed,     // the port refused or went away; Port::failure() says why
};

// Told about each character of a text, in order, once its fate is known:
// sent when the transport has handed it on (into a device's queue, to a
// server that did not turn it away, to rigctld once it answered RPRT 0),
// not sent otherwise; and about each byte the radio sent while the text
// went out, taken off the line.
class SendObserver {
 public:
  virtual ~SendObserver() = default;
  virtual void sent(char ch) = 0;
  virtual void not_sent(char ch) = 0;
  virtual void received(char byte) { (void)byte; }
};

// How much of a text is known to have reached the port's far end.
enum class Delivery {
  cut,      // none of it, or a prefix cut where it stood
  whole,    // all of it
  unknown,  // all of it left, but whether it arrived cannot be known
};

class Port {
 public:
  // Closing lets what is still queued go out, within `drain_bound_ms`
  // (discarding it when it is stuck), and releases the port to other runs.
  virtual ~Port() = default;

  // Sends `text` by `deadline`, whole or a prefix of it, never a text with
  // holes in it, telling `observer` about each character. A transport whose
  // server gives its verdict later (a raw connection, at finish()) tells
  // `observer` then: it must outlive finish(). What is not `whole` has
  // failure() saying why.
  virtual Delivery send_text(std::string_view text, SendObserver& observer,
                             const clock::Deadline& deadline) = 0;

  // Asks the radio `query` ("IF;", or several as "IF;ID;") by `deadline`,
  // and hands each piece of what comes back to `take` as it arrives, until
  // `take` returns true (`done`) or the deadline passes (`timed_out`);
  // `failed`: failure() says why.
  virtual LineStatus ask(std::string_view query, const clock::Deadline& deadline,
                         const std::function<bool(std::string_view piece)>& take) = 0;

  // Waits at most `bound_ms` for bytes from the radio and appends what has
  // arrived, at most `most` bytes, to `into`: `done` once at least one came,
  // `timed_out` when none did. A path with no line never answers.
  virtual LineStatus read(std::string& into, std::size_t most, int bound_ms) = 0;

  // Called once the text (and any query after it) has gone, before the port
  // is closed: waits, within its bounds, until what went is where it goes,
  // and says how much of the text got there (failure() says why when not
  // all). A port whose bytes are there once they have left the host is
  // done at once. `answered`: the radio has answered since, so they did.
  virtual Delivery finish(bool answered) {
    (void)answered;
    return Delivery::whole;
  }

  // Why the last operation that failed did: its kind, and words for people
  // ("No space left on device"); an empty problem when none has failed.
  virtual const Failure& failure() const = 0;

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
