#pragma once
// A serial service for tests: records what is sent, can hold received
// characters waiting, and can be told which sends time out or that the port
// is unusable.

#include <set>
#include <string>

#include "serial/serial_service.h"

namespace zorvik::serial {

class FakeSerialService final : public SerialService {
 public:
  std::string initialise(int port, std::uint8_t setup) override {
    initialised_port = port;
    initialised_setup = setup;
    return problem;
  }
  LineStatus send(std::uint8_t ch) override {
    const std::size_t index = attempts++;
    if (!problem.empty() || failing_sends.count(index) != 0) return {LineStatus::time_out};
    sent.push_back(static_cast<char>(ch));
    return {LineStatus::transmitter_empty};
  }
  std::uint8_t receive() override {
    if (waiting.empty()) return 0;
    const auto ch = static_cast<std::uint8_t>(waiting.front());
    waiting.erase(0, 1);
    return ch;
  }
  LineStatus status() override {
    ++status_calls;
    std::uint16_t bits = waiting.empty() ? 0 : LineStatus::data_ready;
    if (busy_polls > 0) {
      --busy_polls;
    } else {
      bits |= LineStatus::transmitter_empty;
    }
    return {bits};
  }

  // Set up by the test.
  std::string problem;                  // returned by initialise: the port is unusable
  std::set<std::size_t> failing_sends;  // send attempts (0-based) that time out
  std::string waiting;                  // received characters on the line
  int busy_polls = 0;                   // status polls that report a busy transmitter

  // Observed.
  int initialised_port = -1;
  int initialised_setup = -1;
  std::string sent;
  std::size_t attempts = 0;
  int status_calls = 0;
};

}  // namespace zorvik::serial
