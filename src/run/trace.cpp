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

  serial::Delivery send_text(std::string_view text, serial::SendObserver& observer,
                             const clock::Deadline& deadline) override {
    relay_.observer = &observer;
    relay_.cut = false;
    const serial::Delivery delivery = port_->send_text(text, relay_, deadline);
    // A text that went out whole is its own line, said before what follows.
    if (!relay_.cut) flush();
    return delivery;
  }

  serial::LineStatus ask(std::string_view query, const clock::Deadline& deadline,
                         const std::function<bool(std::string_view piece)>& take) override {
    for (const char ch : query) add(Direction::sent, ch);
    bool answered = false;
    const serial::LineStatus status = port_->ask(query, deadline, [&](std::string_view piece) {
      answered = true;
      for (const char ch : piece) add(Direction::received, ch);
      flush();
      return take(piece);
    });
    // A query that could not be written is no byte sent.
    if (status == serial::LineStatus::failed && !answered) pending_.clear();
    flush();
    return status;
  }

  serial::LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    // `into` may already hold text, so the bytes past its old size are the new ones: grown from 3
    // to 8 characters, indexes 3 to 7 are traced. The status is not looked at, so bytes that came
    // before a failed read still show.
    const std::size_t before = into.size();
    const serial::LineStatus status = port_->read(into, most, bound_ms);
    for (std::size_t i = before; i < into.size(); ++i) add(Direction::received, into[i]);
    // What a read brought is its own line, said before anything is made of it.
    if (pending_.size() > 0 && direction_ == Direction::received) flush();
    return status;
  }

  serial::Delivery finish(bool answered) override {
    flush();
    return port_->finish(answered);
  }

  const serial::Failure& failure() const override { return port_->failure(); }

  void let_go() override { port_->let_go(); }

  serial::Result<> take_back() override { return port_->take_back(); }

 private:
  enum class Direction { sent, received };

  // Traces each character as the port tells of it, and each byte the radio
  // sent meanwhile, and passes the word on.
  class Relay final : public serial::SendObserver {
   public:
    explicit Relay(TracingPort& port) : port_(port) {}
    void sent(char ch) override {
      port_.add(Direction::sent, ch);
      observer->sent(ch);
    }
    void not_sent(char ch) override {
      cut = true;
      observer->not_sent(ch);
    }
    void received(char byte) override {
      port_.add(Direction::received, byte);
      observer->received(byte);
    }
    serial::SendObserver* observer = nullptr;
    bool cut = false;

   private:
    TracingPort& port_;
  };

  // Bytes in one direction gather into one line, stamped when the first
  // came; a change of direction ends the line.
  void add(Direction direction, char byte) {
    // This must come before direction_ changes, since flush labels the old bytes by it.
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
  Relay relay_{*this};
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
