#include "run/trace.h"

#include <string_view>

#include "commands/radio_answer.h"

namespace zorvik::run {

namespace {

class TracingPort final : public serial::Port {
 public:
  TracingPort(std::unique_ptr<serial::Port> port, console::Terminal& terminal, clock::Clock& clock)
      : port_(std::move(port)), terminal_(terminal), clock_(clock), start_ms_(clock.now_ms()) {}

  ~TracingPort() override {
    // Closing may still let queued bytes go: they were traced as sent.
    flush();
  }

  serial::LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    const serial::LineStatus status = port_->write_byte(byte, bound_ms);
    if (status == serial::LineStatus::done) add(Direction::sent, static_cast<char>(byte));
    return status;
  }

  bool take_waiting(std::uint8_t& byte) override {
    if (!port_->take_waiting(byte)) return false;
    add(Direction::received, static_cast<char>(byte));
    return true;
  }

  serial::LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    const std::size_t before = into.size();
    const serial::LineStatus status = port_->read(into, most, bound_ms);
    for (std::size_t i = before; i < into.size(); ++i) add(Direction::received, into[i]);
    // What a read brought is its own line, said before anything is made of it.
    if (pending_.size() > 0 && direction_ == Direction::received) flush();
    return status;
  }

  serial::LineStatus wait_ready(int bound_ms) override { return port_->wait_ready(bound_ms); }

  serial::LineStatus drain(int bound_ms) override {
    flush();
    return port_->drain(bound_ms);
  }

  serial::LineStatus drain_asking(int bound_ms) override {
    flush();
    return port_->drain_asking(bound_ms);
  }

  serial::LineStatus finish(bool answered) override {
    flush();
    return port_->finish(answered);
  }

  const std::string& error() const override { return port_->error(); }

  void let_go() override { port_->let_go(); }

  serial::Result<> take_back() override { return port_->take_back(); }

 private:
  enum class Direction { sent, received };

  // Bytes in one direction gather into one line, stamped when the first
  // came; a change of direction ends the line.
  void add(Direction direction, char byte) {
    if (!pending_.empty() && direction != direction_) flush();
    if (pending_.empty()) {
      direction_ = direction;
      stamp_ms_ = clock_.now_ms() - start_ms_;
    }
    pending_ += byte;
  }

  void flush() {
    if (pending_.empty()) return;
    terminal_.report_whole("trace " + std::to_string(stamp_ms_) + " ms " +
                           (direction_ == Direction::sent ? "sent" : "received") + " \"" +
                           commands::escaped(pending_) + "\"");
    pending_.clear();
  }

  std::unique_ptr<serial::Port> port_;
  console::Terminal& terminal_;
  clock::Clock& clock_;
  long long start_ms_;
  std::string pending_;
  Direction direction_ = Direction::sent;
  long long stamp_ms_ = 0;
};

}  // namespace

std::unique_ptr<serial::Port> traced_port(std::unique_ptr<serial::Port> port,
                                          console::Terminal& terminal, clock::Clock& clock) {
  return std::make_unique<TracingPort>(std::move(port), terminal, clock);
}

}  // namespace zorvik::run
