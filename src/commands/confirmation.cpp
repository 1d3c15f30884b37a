/*
 * Turns the report that goes with a command's text into a query, then judges the frames that come
 * back. check_for() picks the query, and judge() settles a refusal first, then splits by query
 * into identity, VFO frequency and status answers. For a status, a relative step is first turned
 * into absolute expected values using the state before the text. difference() then compares the
 * expected fields in a fixed order and words the first mismatch. A default Verdict means waiting,
 * which is how a frame that is not the answer is passed over.
 */
#include "commands/confirmation.h"

#include "commands/radio_answer.h"

namespace zorvik::commands {

namespace {

constexpr std::uint64_t dial_step_hz = 10;
constexpr int offset_step_hz = 10;
constexpr int channel_count = 100;

// Pads 0 to 9 to two digits, so 5 gives "05"; a larger or negative number is written as it stands.
std::string two_digits(int channel) {
  return (channel >= 0 && channel < 10 ? "0" : "") + std::to_string(channel);
}

// Where the radio is: "VFO A", "VFO B" or "memory channel 05".
std::string where(const RadioStatus& status) {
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

// Words for the expected side of a message. Unlike where(), it has no channel to name, so function
// 2 becomes the channels in general.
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

// The expected state is written as the opposite of the actual one, so call this only when the two
// differ.
std::string switch_words(const char* name, bool actual) {
  return std::string(name) + " is " + on_off(actual) + ", not " + on_off(!actual);
}

// The first thing the answer shows differently from `expected`, if any.
std::optional<std::string> difference(const Expected& expected, const RadioStatus& status) {
  // The order of these tests decides which mismatch is reported when several exist. Function and
  // channel come first because a wrong frequency or mode usually means little if the radio is in
  // another place. A field without a value is skipped.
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

// Tests whether a value is present, not what it is, so an expected "off" or an offset of 0 counts.
// The fields here must match those difference() compares: one missing here could end as answered
// without a comparison, one missing there as confirmed. vfo_hz is left out because vfo_verdict()
// handles it.
bool expects_anything(const Expected& e) {
  return e.function || e.channel || e.hz || e.mode || e.transmitting || e.rit || e.xit || e.split ||
         e.scanning || e.offset_hz;
}

// Adds what a step should have made of the radio's state before it. While
// the radio scans its dial moves by itself, so a step cannot be measured.
void add_step(Step step, const RadioStatus& before, Expected& expected) {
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
        // Adding 100 before the remainder keeps it from going negative: from 0 down, (0 - 1 + 100)
        // % 100 is 99; from 99 up, 200 % 100 is 0.
        expected.channel = (before.channel + direction + channel_count) % channel_count;
      } else if (before.function == 0 || before.function == 1) {
        // The subtraction is unsigned and would wrap below zero. Nothing is expected then, so a
        // step from under 10 Hz ends as answered.
        if (direction < 0 && before.hz < dial_step_hz) return;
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

Verdict unreadable(std::string_view frame) {
  return {Outcome::unreadable, unreadable_message(frame)};
}

Verdict vfo_verdict(const Check& check, std::string_view frame) {
  // Our own query echoed back, or an IF frame the radio sends by itself in
  // auto information: not the answer.
  const std::string_view name = std::string_view(check.query).substr(0, 2);
  // The empty Verdict has the outcome waiting, so the caller reads on.
  if (frame.substr(0, 2) != name || frame == check.query) return {};
  const auto hz = read_vfo_frequency(frame, name);
  if (!hz) return unreadable(frame);
  if (!check.expected.vfo_hz) return {Outcome::answered, ""};
  if (*hz == *check.expected.vfo_hz) return {Outcome::confirmed, ""};
  const std::string vfo = name == "FA" ? "VFO A" : "VFO B";
  return {Outcome::differs,
          vfo + " is on " + khz_text(*hz) + ", not " + khz_text(*check.expected.vfo_hz)};
}

}  // namespace

std::string unreadable_message(std::string_view frame) {
  return "the radio's answer \"" + escaped(frame) + "\" is not a status zorvik can read";
}

Check check_for(const ExpectedReport& report) {
  // Indexed by the numeric value of Query, so the order here must follow the enumerators.
  static const char* const queries[] = {"ID;", "IF;", "FA;", "FB;"};
  Check check;
  check.query = queries[static_cast<int>(report.query)];
  check.expected = report.expected;
  check.step = report.step;
  check.before_wanted = report.step != Step::none;
  return check;
}

Verdict judge(const Check& check, std::string_view frame,
              const std::optional<std::string>& before) {
  // Tested before the query is looked at, so a refusal ends a check of any kind.
  if (frame == "?;") return {Outcome::refused, std::string(refused_reason)};
  if (check.query == "ID;") {
    // Any identity answers: the radio is there and took the line.
    if (frame.size() > 3 && frame.substr(0, 2) == "ID") return {Outcome::answered, ""};
    return {};
  }
  if (check.query != "IF;") return vfo_verdict(check, frame);
  if (!is_status_answer(frame)) return {};
  const auto status = read_status(frame);
  if (!status) return unreadable(frame);

  // A copy, since the step adds values that hold for this one judgement while the check stays
  // unchanged.
  Expected expected = check.expected;
  // A missing or refused state before leaves the step out. With nothing else expected, the result
  // is answered, not confirmed.
  if (check.step != Step::none && before && *before != "?;") {
    const auto earlier = read_status(*before);
    // The state before cannot be read: no step from it can be measured.
    if (!earlier) return unreadable(*before);
    add_step(check.step, *earlier, expected);
  }
  if (!expects_anything(expected)) return {Outcome::answered, ""};
  if (auto message = difference(expected, *status)) return {Outcome::differs, std::move(*message)};
  return {Outcome::confirmed, ""};
}

}  // namespace zorvik::commands
