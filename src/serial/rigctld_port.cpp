#include "serial/rigctld_port.h"

#include <algorithm>
#include <vector>

#include "serial/bounds.h"
#include "serial/port_problems.h"

namespace zorvik::serial {

namespace {

// rigctld's replies not yet read, and the radio's answers not yet taken: a
// rigctld that talks far more than anyone asked has the rest dropped.
constexpr std::size_t most_replies_kept = 64 * 1024;

// Whether rigctld can pass `c` inside a request's line.
bool passes(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= ' ' && byte <= '~' && c != '\\';
}

constexpr const char* cannot_pass =
    "rigctld cannot pass a line break, a control character or a backslash";

std::string too_long() {
  return "rigctld cannot pass a text of more than " + std::to_string(rigctld_most_text) +
         " characters";
}

class RigctldPort final : public Port {
 public:
  RigctldPort(std::unique_ptr<Connection> connection, clock::Clock& clock)
      : connection_(std::move(connection)), clock_(clock) {}

  ~RigctldPort() override { connection_->finish_sending(); }

  LineStatus write_byte(std::uint8_t byte, int /*bound_ms*/) override {
    pump(0);
    if (connection_->ended()) return gone();
    // A character rigctld cannot pass is refused here, and what was
    // gathered of the text is dropped with it: none of it goes.
    const char c = static_cast<char>(byte);
    if (!passes(c) || pending_.size() >= rigctld_most_text) {
      pending_.clear();
      error_ = passes(c) ? too_long() : cannot_pass;
      return LineStatus::failed;
    }
    pending_ += c;
    return LineStatus::done;
  }

  bool take_waiting(std::uint8_t& byte) override {
    if (answers_.empty()) pump(0);
    if (answers_.empty()) return false;
    byte = static_cast<std::uint8_t>(answers_.front());
    answers_.erase(0, 1);
    return true;
  }

  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      if (!answers_.empty()) {
        const std::size_t n = std::min(most, answers_.size());
        into.append(answers_, 0, n);
        answers_.erase(0, n);
        return LineStatus::done;
      }
      const int left = deadline.left_ms();
      if (left == 0) return LineStatus::timed_out;
      if (pump(left) == LineStatus::failed) return gone();
    }
  }

  LineStatus wait_ready(int /*bound_ms*/) override { return LineStatus::done; }

  // Sends what was gathered as one request and waits for rigctld's reply.
  LineStatus drain(int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    if (!pending_.empty()) {
      // A command text (it begins with the empty command ";") goes whole, as
      // one request. Queries ("IF;ID;") go one request each: rigctld returns
      // a request's answer up to the first ';', so each must be its own to
      // have its answer back.
      std::vector<std::string> texts;
      if (pending_.front() == ';') {
        texts.push_back(pending_);
      } else {
        for (std::size_t start = 0; start < pending_.size();) {
          const std::size_t end = pending_.find(';', start);
          const std::size_t next = end == std::string::npos ? pending_.size() : end + 1;
          texts.push_back(pending_.substr(start, next - start));
          start = next;
        }
      }
      pending_.clear();
      std::string requests;
      for (const std::string& text : texts) {
        std::string problem;
        const std::optional<std::string> request = rigctld_request(text, problem);
        if (!request) {
          error_ = problem;
          return LineStatus::failed;
        }
        requests += *request;
      }
      pump(0);
      if (connection_->ended()) return gone();
      const LineStatus sent = connection_->send(requests, bound_ms);
      if (sent == LineStatus::failed) return gone();
      // Unsent, rigctld has no whole line and does nothing with it.
      if (sent != LineStatus::done) return sent;
      owed_ += static_cast<int>(texts.size());
      last_code_ = 0;
    }
    while (owed_ > 0) {
      const int left = deadline.left_ms();
      // rigctld answers every request once its radio has had its time
      // (half a second for a TS-440); one that does not has lost its
      // radio, and says nothing more about it.
      if (left == 0) {
        error_ = "rigctld did not reply within " + std::to_string(bound_ms) +
                 " ms: is its radio connected?";
        return LineStatus::failed;
      }
      if (pump(left) == LineStatus::failed) return gone();
    }
    if (last_code_ < 0) {
      error_ = "rigctld: RPRT " + std::to_string(last_code_) + " (" +
               rigctld_error_meaning(last_code_) + ")";
      last_code_ = 0;
      return LineStatus::failed;
    }
    return LineStatus::done;
  }

  const std::string& error() const override { return error_; }

 private:
  LineStatus gone() {
    error_ = connection_->ended() ? "rigctld closed the connection" : connection_->error();
    return LineStatus::failed;
  }

  // Takes what rigctld has sent (waiting at most `bound_ms`) and reads off
  // every whole reply: the radio's answer is kept, the code remembered.
  LineStatus pump(int bound_ms) {
    if (connection_->ended()) return LineStatus::failed;
    const LineStatus status = connection_->receive(replies_, receive_size, bound_ms);
    for (;;) {
      const RigctldReply reply = read_rigctld_reply(replies_);
      if (reply.length == 0) break;
      replies_.erase(0, reply.length);
      if (owed_ > 0) --owed_;
      if (reply.code != 0) last_code_ = reply.code;
      append_within(answers_, reply.answer, most_replies_kept);
    }
    if (replies_.size() > most_replies_kept) replies_.clear();
    return status;
  }

  std::unique_ptr<Connection> connection_;
  clock::Clock& clock_;
  std::string pending_;  // the text gathered, not yet sent
  std::string replies_;  // what rigctld sent, not yet read off
  std::string answers_;  // the radio's answers, not yet taken
  int owed_ = 0;         // requests sent whose reply has not come
  int last_code_ = 0;
  std::string error_;
};

}  // namespace

std::optional<std::string> rigctld_request(std::string_view text, std::string& problem) {
  if (text.empty()) return std::string();
  for (const char c : text) {
    if (!passes(c)) {
      problem = cannot_pass;
      return std::nullopt;
    }
  }
  if (text.size() > rigctld_most_text) {
    problem = too_long();
    return std::nullopt;
  }
  if (text.front() == ' ' || text.back() == ' ') {
    problem = "rigctld cannot pass a blank at the start or end of a text";
    return std::nullopt;
  }
  if (text.find(' ') == std::string_view::npos) return "+W " + std::string(text) + " ;\n";
  return "+w " + std::string(text) + "\n";
}

RigctldReply read_rigctld_reply(std::string_view bytes) {
  RigctldReply reply;
  // The reply ends with the line "RPRT n"; it may follow "Reply: " on the
  // same line when the radio gave no answer.
  std::size_t at = 0;
  for (;;) {
    at = bytes.find("RPRT ", at);
    if (at == std::string_view::npos) return reply;
    if (at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == ' ') break;
    ++at;
  }
  const std::size_t end = bytes.find('\n', at);
  if (end == std::string_view::npos) return reply;
  const std::string_view number = bytes.substr(at + 5, end - at - 5);
  int code = 0;
  bool negative = false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i == 0 && number[i] == '-') {
      negative = true;
    } else if (number[i] >= '0' && number[i] <= '9' && code < 10000) {
      code = code * 10 + (number[i] - '0');
    }
  }
  reply.code = negative ? -code : code;
  reply.length = end + 1;
  constexpr std::string_view label = "Reply: ";
  const std::size_t answer = bytes.substr(0, at).rfind(label);
  if (answer != std::string_view::npos) {
    std::string_view text = bytes.substr(answer + label.size(), at - answer - label.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
      text.remove_suffix(1);
    }
    reply.answer = std::string(text);
  }
  return reply;
}

std::string rigctld_error_meaning(int code) {
  static const char* const meanings[] = {
      "done",
      "an invalid parameter",
      "an invalid configuration",
      "out of memory",
      "not implemented",
      "the radio did not answer rigctld in time",
      "an input/output error on rigctld's port to the radio",
      "an internal error in Hamlib",
      "a protocol error",
      "the radio rejected the command",
      "done, but an argument was truncated",
      "not available",
      "the VFO cannot be targeted",
      "an error on the bus",
      "a collision on the bus",
      "an invalid argument",
      "an invalid VFO",
      "an argument out of range",
      "no longer supported",
      "a security error: rigctld wants a password",
      "the radio is not switched on",
  };
  const int index = code < 0 ? -code : code;
  if (index < static_cast<int>(sizeof meanings / sizeof meanings[0])) return meanings[index];
  return "an error Hamlib knows by that number";
}

Result<std::unique_ptr<Port>> open_rigctld_port(const NetworkAddress& address, Network& network,
                                                clock::Clock& clock) {
  Result<std::unique_ptr<Connection>> connected = network.connect(address, connect_bound_ms);
  if (!connected) return Failure{cannot_connect(connected.problem())};
  return std::unique_ptr<Port>(std::make_unique<RigctldPort>(std::move(*connected), clock));
}

}  // namespace zorvik::serial
