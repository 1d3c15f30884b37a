// Fuzzes a whole run, in-process: command-line words and the operator's
// replies come from the input, and a fake serial service takes the bytes.
//
// Input: a flags byte (low four bits: how many words; the others: how the
// line behaves), then the words, each ended by a NUL byte, then the replies.
// Besides running clean under the sanitizers, a run must never send the
// radio anything but a whole control text, and must report what it did.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_terminal.h"
#include "run/run.h"
#include "serial/character_port.h"
#include "serial/port.h"
#include "serial/resolve_port.h"

namespace {

using zorvik::serial::LineStatus;

void check(bool condition) {
  if (!condition) std::abort();
}

struct LineBehaviour {
  bool port_unusable;    // the port cannot be opened
  bool some_sends_fail;  // every third character times out
  bool radio_talks;      // a received byte is often waiting
  bool never_empty;      // the transmitter never drains
};

// What the port did, kept by the service so that it outlives the port.
struct Record {
  std::string sent;  // every character that went onto the line
  int tried = 0;
  int failures = 0;
  long polls = 0;
};

class FuzzPort final : public zorvik::serial::CharacterPort {
 public:
  FuzzPort(LineBehaviour behaviour, Record& record)
      : CharacterPort(zorvik::serial::LineSettings{}), behaviour_(behaviour), record_(record) {}

  LineStatus read(std::string& into, std::size_t most, int) override {
    if (!behaviour_.radio_talks || most == 0) return LineStatus::timed_out;
    into += 'X';
    return LineStatus::done;
  }

 protected:
  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    check(bound_ms > 0);
    // After a character fails, no other may follow it onto the line.
    check(record_.failures == 0);
    const bool fails = behaviour_.some_sends_fail && record_.tried % 3 == 2;
    ++record_.tried;
    if (fails) {
      ++record_.failures;
      return LineStatus::timed_out;
    }
    record_.sent.push_back(static_cast<char>(byte));
    return LineStatus::done;
  }
  bool take_waiting(std::uint8_t& byte) override {
    if (!behaviour_.radio_talks || ++record_.polls % 2 != 0) return false;
    byte = 'X';
    return true;
  }
  LineStatus wait_ready(int bound_ms) override { return drain(bound_ms); }
  LineStatus drain(int bound_ms) override {
    check(bound_ms > 0);
    return behaviour_.never_empty ? LineStatus::timed_out : LineStatus::done;
  }

 private:
  LineBehaviour behaviour_;
  Record& record_;
};

class FakeSerialService final : public zorvik::serial::SerialService {
 public:
  explicit FakeSerialService(LineBehaviour behaviour)
      : SerialService(zorvik::clock::host_clock()), behaviour_(behaviour) {}

  std::string default_device(int /*number*/) const override { return "fuzz"; }

  zorvik::serial::Result<std::unique_ptr<zorvik::serial::Port>> open_device(
      const zorvik::serial::ResolvedPort& port) override {
    ++openings_;
    check(port.number >= 1 && port.device == "fuzz");
    check(port.line == zorvik::serial::LineSettings{});
    usable_ = !behaviour_.port_unusable;
    if (!usable_) return zorvik::serial::Failure{"it is not there"};
    return std::unique_ptr<zorvik::serial::Port>(std::make_unique<FuzzPort>(behaviour_, record_));
  }

  // No network port is named: the settings are empty.
  std::shared_ptr<zorvik::serial::Network> network() override { std::abort(); }

  const std::string& sent() const { return record_.sent; }
  int initialisations() const { return openings_; }
  bool usable() const { return usable_; }
  int failures() const { return record_.failures; }

 private:
  LineBehaviour behaviour_;
  Record record_;
  int openings_ = 0;
  bool usable_ = false;
};

bool printable_ascii(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const LineBehaviour behaviour{(flags & 0x10) != 0, (flags & 0x20) != 0, (flags & 0x40) != 0,
                                (flags & 0x80) != 0};
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> words;
  for (int i = 0; i < (flags & 0x0F) && !rest.empty(); ++i) {
    const std::size_t end = rest.find('\0');
    words.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  // `--status N` sends no control text: it asks the radio for its status,
  // within bounds of real time that would make each such input last
  // seconds. Its reading of answers is tested beside the code.
  if (words.size() == 2 && words[0] == "--status") return 0;

  zorvik::fuzz::FuzzTerminal terminal(rest);
  FakeSerialService serial(behaviour);
  const int status = zorvik::run::run(words, terminal, serial);

  check(status == zorvik::run::exit_sent || status == zorvik::run::exit_failed ||
        status == zorvik::run::exit_no_such_command);
  check(serial.initialisations() <= 1);

  // What reached the radio is one whole control text, or nothing; after a
  // character that failed nothing more is tried, so the radio holds a
  // prefix of the text (the next text's ";" ends it at the radio).
  const std::string& sent = serial.sent();
  if (!sent.empty()) {
    check(sent.front() == ';');
    check(serial.failures() <= 1);
    if (serial.failures() == 0) check(sent.size() >= 2 && sent.back() == ';');
    for (char c : sent) check(printable_ascii(c));
  }
  if (status == zorvik::run::exit_no_such_command) check(sent.empty());
  // A lone --help, -h or --version answers and ends the run before any port
  // is touched.
  const bool question =
      words.size() == 1 && (words[0] == "--help" || words[0] == "-h" || words[0] == "--version");
  if (question) check(status == zorvik::run::exit_sent && serial.initialisations() == 0);
  if (status == zorvik::run::exit_sent && !question) {
    check(!sent.empty() && serial.usable() && serial.failures() == 0 && !behaviour.never_empty);
    // The text sent is the text shown, and the run ends there.
    const std::string shown = "Command sent to radio = " + sent;
    const std::string& out = terminal.output();
    check(out.size() >= shown.size() &&
          out.compare(out.size() - shown.size(), shown.size(), shown) == 0);
  }
  // A run that sent something but did not fully succeed says which
  // characters failed.
  if (!sent.empty() && status == zorvik::run::exit_failed && serial.usable() &&
      !behaviour.never_empty) {
    check(serial.failures() > 0);
  }
  return 0;
}
