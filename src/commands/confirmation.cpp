#include "commands/confirmation.h"

#include "commands/radio_answer.h"

namespace zorvik::commands {

namespace {

constexpr int dial_step_hz = 10;
constexpr int offset_step_hz = 10;
constexpr int channel_count = 100;

// Reads the sent text from the front, one expected piece at a time.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : rest_(text) {}

  bool literal(std::string_view piece) {
    if (rest_.substr(0, piece.size()) != piece) return false;
    rest_.remove_prefix(piece.size());
    return true;
  }

  std::optional<std::string_view> digits(std::size_t count) {
    if (rest_.size() < count) return std::nullopt;
    const std::string_view piece = rest_.substr(0, count);
    for (const char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    rest_.remove_prefix(count);
    return piece;
  }

  // The frequency texts may end with "AT1;", which starts the antenna tuner
  // and leaves nothing to check.
  bool ends_maybe_with_tuner() { return rest_.empty() || rest_ == "AT1;"; }

  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::uint64_t number(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

Check plain() { return Check{}; }

// The check `expected`, if the text is exactly `wanted`.
Check when_sent(std::string_view sent, std::string_view wanted, const Expected& expected,
                Step step = Step::none) {
  if (sent != wanted) return plain();
  Check check;
  check.expected = expected;
  check.step = step;
  check.before_wanted = step != Step::none;
  return check;
}

Check vfo_frequency(std::string_view sent, char vfo) {
  TextReader text(sent);
  const std::string command = std::string("F") + vfo;
  if (!text.literal(";" + command)) return plain();
  const auto digits = text.digits(11);
  if (!digits || !text.literal(";") || !text.ends_maybe_with_tuner()) return plain();
  Check check;
  check.query = command + ";";
  check.expected.vfo_digits = std::string(*digits);
  return check;
}

Check mode_setting(std::string_view sent) {
  TextReader text(sent);
  std::optional<std::string_view> mode;
  if (!text.literal(";MD") || !(mode = text.digits(1)) || !text.literal(";") || !text.at_end()) {
    return plain();
  }
  Check check;
  check.expected.mode = static_cast<int>(number(*mode));
  return check;
}

// ";FN0;MW0 <channel><11 digits of Hz><mode>0    ;FN2;MC0<channel>;", maybe
// with "AT1;": after the recall the radio is on the channel just written.
Check memory_write(std::string_view sent) {
  TextReader text(sent);
  std::optional<std::string_view> channel, hz, mode;
  if (!text.literal(";FN0;MW0 ") || !(channel = text.digits(2)) || !(hz = text.digits(11)) ||
      !(mode = text.digits(1)) || !text.literal("0    ;FN2;MC0") || !text.literal(*channel) ||
      !text.literal(";") || !text.ends_maybe_with_tuner()) {
    return plain();
  }
  Check check;
  check.expected.function = 2;
  check.expected.channel = static_cast<int>(number(*channel));
  check.expected.hz = number(*hz);
  // Zero hertz empties the channel, and an empty channel leaves the mode as
  // it was.
  if (*check.expected.hz != 0) check.expected.mode = static_cast<int>(number(*mode));
  return check;
}

Check memory_select(std::string_view sent) {
  TextReader text(sent);
  std::optional<std::string_view> channel;
  if (!text.literal(";FN2;MC0") || !(channel = text.digits(2)) || !text.literal(";") ||
      !text.at_end()) {
    return plain();
  }
  Check check;
  check.expected.function = 2;
  check.expected.channel = static_cast<int>(number(*channel));
  return check;
}

template <typename Field, typename Value>
Expected with(Field Expected::*field, Value value) {
  Expected expected;
  expected.*field = value;
  return expected;
}

std::string two_digits(int channel) {
  return (channel >= 0 && channel < 10 ? "0" : "") + std::to_string(channel);
}

// Where the radio is: "VFO A", "VFO B" or "memory channel 05".
std::string where(const Status& status) {
  switch (status.function) {
    case 0:
      return "VFO A";
    case 1:
      return "VFO B";
    case 2:
      return "memory channel " + two_digits(status.channel);
  }
  return "function " + std::to_string(status.function);
}

std::string function_words(int function) {
  switch (function) {
    case 0:
      return "VFO A";
    case 1:
      return "VFO B";
    case 2:
      return "the memory channels";
  }
  return "function " + std::to_string(function);
}

const char* on_off(bool on) { return on ? "on" : "off"; }

std::string switch_words(const char* name, bool actual) {
  return std::string(name) + " is " + on_off(actual) + ", not " + on_off(!actual);
}

// The first thing the answer shows differently from `expected`, if any.
std::optional<std::string> difference(const Expected& expected, const Status& status) {
  if (expected.function && status.function != *expected.function) {
    return "the radio is on " + where(status) + ", not " + function_words(*expected.function);
  }
  if (expected.channel && status.channel != *expected.channel) {
    return "the radio is on memory channel " + two_digits(status.channel) + ", not " +
           two_digits(*expected.channel);
  }
  if (expected.hz && status.hz != *expected.hz) {
    return where(status) + " is on " + khz_text(status.hz) + ", not " + khz_text(*expected.hz);
  }
  if (expected.mode && status.mode != *expected.mode) {
    return "the radio reports mode " + mode_text(status.mode) + ", not " +
           mode_text(*expected.mode);
  }
  if (expected.transmitting && status.transmitting != *expected.transmitting) {
    return status.transmitting ? "the radio is in transmit, not receive"
                               : "the radio is in receive, not transmit";
  }
  if (expected.rit && status.rit != *expected.rit) return switch_words("RIT", status.rit);
  if (expected.xit && status.xit != *expected.xit) return switch_words("XIT", status.xit);
  if (expected.split && status.split != *expected.split) return switch_words("split", status.split);
  if (expected.scanning && status.scanning != *expected.scanning) {
    return switch_words("scan", status.scanning);
  }
  if (expected.offset_hz && status.offset_hz != *expected.offset_hz) {
    return "the RIT/XIT offset is " + offset_text(status.offset_hz) + ", not " +
           offset_text(*expected.offset_hz);
  }
  return std::nullopt;
}

bool expects_anything(const Expected& e) {
  return e.function || e.channel || e.hz || e.mode || e.transmitting || e.rit || e.xit || e.split ||
         e.scanning || e.offset_hz;
}

// Adds what a step should have made of the radio's state before it. While
// the radio scans its dial moves by itself, so a step cannot be measured.
void add_step(Step step, const Status& before, Expected& expected) {
  if (before.scanning) return;
  switch (step) {
    case Step::none:
      return;
    case Step::dial_up:
    case Step::dial_down: {
      const int direction = step == Step::dial_up ? +1 : -1;
      if (before.function == 2) {
        // In memory function the dial steps through the channels, round
        // from 99 to 00.
        expected.function = 2;
        expected.channel = (before.channel + direction + channel_count) % channel_count;
      } else if (before.function == 0 || before.function == 1) {
        if (direction < 0 && before.hz < static_cast<std::uint64_t>(dial_step_hz)) return;
        expected.function = before.function;
        expected.hz = direction > 0 ? before.hz + dial_step_hz : before.hz - dial_step_hz;
      }
      return;
    }
    case Step::offset_up:
    case Step::offset_down:
      expected.offset_hz = before.offset_hz + (step == Step::offset_up ? 1 : -1) * offset_step_hz;
      return;
  }
}

Verdict vfo_verdict(const Check& check, std::string_view frame) {
  // Our own query echoed back, or an IF frame the radio sends by itself in
  // auto information: not the answer.
  const std::string_view name = std::string_view(check.query).substr(0, 2);
  if (frame.substr(0, 2) != name || frame == check.query) return {};
  const bool known_layout =
      frame.size() == 14 && frame.back() == ';' &&
      frame.substr(2, 11).find_first_not_of("0123456789") == std::string_view::npos;
  if (!known_layout || check.expected.vfo_digits.size() != 11) return {Outcome::answered, ""};
  const std::string_view digits = frame.substr(2, 11);
  if (digits == check.expected.vfo_digits) return {Outcome::confirmed, ""};
  const std::string vfo = name == "FA" ? "VFO A" : "VFO B";
  return {Outcome::differs, vfo + " is on " + khz_text(number(digits)) + ", not " +
                                khz_text(number(check.expected.vfo_digits))};
}

}  // namespace

Check check_for(int command, std::string_view sent_text) {
  const std::string_view t = sent_text;
  switch (command) {
    case 2:
      return when_sent(t, ";RX;", with(&Expected::transmitting, false));
    case 3:
      return when_sent(t, ";TX;", with(&Expected::transmitting, true));
    case 4:
      return when_sent(t, ";FN0;", with(&Expected::function, 0));
    case 5:
      return vfo_frequency(t, 'A');
    case 6:
      return when_sent(t, ";FN1;", with(&Expected::function, 1));
    case 7:
      return vfo_frequency(t, 'B');
    case 8:
      return mode_setting(t);
    case 9:
      return when_sent(t, ";UP;", {}, Step::dial_up);
    case 10:
      return when_sent(t, ";DN;", {}, Step::dial_down);
    case 13:
      return memory_write(t);
    case 14:
      return when_sent(t, ";FN2;", with(&Expected::function, 2));
    case 15:
      return when_sent(t, ";RT1;", with(&Expected::rit, true));
    case 16:
      return when_sent(t, ";RT0;", with(&Expected::rit, false));
    case 17:
      return when_sent(t, ";RU;", {}, Step::offset_up);
    case 18:
      return when_sent(t, ";RD;", {}, Step::offset_down);
    case 19:
      return when_sent(t, ";RC;", with(&Expected::offset_hz, 0));
    case 20: {
      Expected expected = with(&Expected::function, 0);
      expected.split = true;
      return when_sent(t, ";FN0;SP1;", expected);
    }
    case 21: {
      Expected expected = with(&Expected::function, 0);
      expected.split = false;
      return when_sent(t, ";FN0;SP0;", expected);
    }
    case 22:
      return when_sent(t, ";SC1;", with(&Expected::scanning, true));
    case 23:
      return when_sent(t, ";SC0;", with(&Expected::scanning, false));
    case 24:
      return when_sent(t, ";XT1;", with(&Expected::xit, true));
    case 25:
      return when_sent(t, ";XT0;", with(&Expected::xit, false));
    case 26:
      return memory_select(t);
    default:
      return plain();
  }
}

Verdict judge(const Check& check, std::string_view frame,
              const std::optional<std::string>& before) {
  if (frame == "?;") return {Outcome::refused, "the radio refused the command"};
  if (check.query != "IF;") return vfo_verdict(check, frame);
  if (!is_status_answer(frame)) return {};
  const auto status = read_status(frame);
  if (!status) return {Outcome::answered, ""};

  Expected expected = check.expected;
  if (check.step != Step::none && before) {
    if (const auto earlier = read_status(*before)) add_step(check.step, *earlier, expected);
  }
  if (!expects_anything(expected)) return {Outcome::answered, ""};
  if (auto message = difference(expected, *status)) return {Outcome::differs, std::move(*message)};
  return {Outcome::confirmed, ""};
}

}  // namespace zorvik::commands
