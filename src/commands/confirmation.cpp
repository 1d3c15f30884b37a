/*
 * Judges one frame from the radio against what the sent text should have done. Control enters at
 * judge, which deals with short answers first and then picks a verdict function by the report's
 * query. Each of these passes over frames that do not answer the query, reads the rest, and
 * compares only the fields the report sets. For IF answers, status_verdict may first work out the
 * expected state from the one before the text, through add_step and moved. A default Verdict means
 * waiting, so the caller goes on feeding frames until another outcome comes back. No state is kept
 * between calls.
 */
#include "commands/confirmation.h"

#include "commands/radio_answer.h"

namespace zorvik::commands {

namespace {

// Channels run from 00 to 99. add_step uses this count to go round at both ends.
constexpr int channel_count = 100;

// Only 0 to 9 get a leading zero: 5 gives "05" and 45 stays "45". A negative number is written as
// it is.
std::string two_digits(int channel) {
  return (channel >= 0 && channel < 10 ? "0" : "") + std::to_string(channel);
}

// Where the radio is: "VFO A", "VFO B" or "memory channel 05".
std::string where(const RadioStatus& status) {
  // Function 2 is the memory function; the other values are named by function_text.
  return status.function == 2 ? "memory channel " + two_digits(status.channel)
                              : function_text(status.function);
}

// What a function was asked for: "VFO A", "VFO B", "the memory channels".
std::string function_words(int function) {
  return function == 2 ? "the memory channels" : function_text(function);
}

const char* on_off(bool on) { return on ? "on" : "off"; }

// Call this only when the switch is in the wrong state, because the wanted state is taken to be
// the opposite of `actual`: false gives "split is off, not on".
std::string switch_words(const char* name, bool actual) {
  return std::string(name) + " is " + on_off(actual) + ", not " + on_off(!actual);
}

// The first thing the answer shows differently from `expected`, if any.
std::optional<std::string> difference(const Expected& expected, const RadioStatus& status,
                                      Family family) {
  // The function is compared first. On the wrong VFO or in memory the frequency would probably
  // differ too, and reporting that would hide the cause. A field left unset in `expected` is
  // skipped, here and below.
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
    return "the radio reports mode " + mode_text(status.mode, family) + ", not " +
           mode_text(*expected.mode, family);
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

// Must name each field that difference() compares. With one left out, a report that sets only that
// field would come back as answered without being compared. The fields vfo_hz, locked and tuner_on
// belong to other queries and are judged elsewhere.
bool expects_anything(const Expected& e) {
  return e.function || e.channel || e.hz || e.mode || e.transmitting || e.rit || e.xit || e.split ||
         e.scanning || e.offset_hz;
}

// Adds what a step should have made of the radio's state before it, and
// for a step whose size the radio holds, the direction it must have moved
// in (`direction`). While the radio scans its dial moves by itself, so a
// step cannot be measured.
struct Direction {
  bool dial = false;     // the IF frequency moved
  bool offset = false;   // the offset moved
  bool channel = false;  // in memory: the channel changed
  // +1 for up, -1 for down. 0 means there is no direction to check, and status_verdict relies on
  // that.
  int sign = 0;
};

// A known step size becomes an exact value in `expected`; a size of 0 only sets `direction`, which
// moved() checks later. One call never does both for the same quantity.
void add_step(const ExpectedReport& report, const RadioStatus& before, Expected& expected,
              Direction& direction) {
  // Nothing is added, so a report with no other expectation ends as answered, not as a false
  // difference.
  if (before.scanning) return;
  const int size = report.step_hz;
  switch (report.step) {
    case Step::none:
      return;
    case Step::dial_up:
    case Step::dial_down: {
      const int sign = report.step == Step::dial_up ? +1 : -1;
      // In memory the size in Hz does not matter beyond being zero or not, as one step is one
      // channel. Up from 99 gives (99 + 1 + 100) % 100 = 0, and down from 0 gives (0 - 1 + 100) %
      // 100 = 99. Adding the count first keeps the remainder from going negative.
      if (before.function == 2) {
        expected.function = 2;
        if (size == 0) {
          // The order is dial, offset, channel, sign, as the struct declares them.
          direction = {false, false, true, sign};
          return;
        }
        // In memory function the dial steps through the channels, round
        // from 99 to 00.
        expected.channel = (before.channel + sign + channel_count) % channel_count;
      } else if (size == 0) {
        expected.function = before.function;
        direction = {true, false, false, sign};
      } else if (const auto step = static_cast<std::uint64_t>(size);
                 sign > 0 || before.hz >= step) {
        // Reached for a step up, or for a step down no larger than the frequency. A larger step
        // down would wrap round in unsigned arithmetic, so nothing is expected for it.
        expected.function = before.function;
        // With a step of 10 from 7050000 Hz, up expects 7050010 and down expects 7049990.
        expected.hz = sign > 0 ? before.hz + step : before.hz - step;
      }
      return;
    }
    case Step::offset_up:
    case Step::offset_down: {
      const int sign = report.step == Step::offset_up ? +1 : -1;
      if (size == 0) {
        direction = {false, true, false, sign};
        return;
      }
      // The offset is signed and may cross zero: one step of 10 down from 0 expects -10.
      expected.offset_hz = before.offset_hz + sign * size;
      return;
    }
  }
}

// Whether the state moved from `before` as `direction` asks; else why not.
std::optional<std::string> moved(const Direction& direction, const RadioStatus& before,
                                 const RadioStatus& after) {
  // The sign must not be 0 here, as it would be taken for down; status_verdict checks this before
  // calling.
  const char* const way = direction.sign > 0 ? "up" : "down";
  if (direction.dial) {
    // The comparison is strict, so a frequency that did not move at all counts as a failed step.
    const bool ok = direction.sign > 0 ? after.hz > before.hz : after.hz < before.hz;
    if (!ok) {
      return where(after) + " is on " + khz_text(after.hz) + ", not " + way + " from " +
             khz_text(before.hz);
    }
  }
  if (direction.offset) {
    const bool ok = direction.sign > 0 ? after.offset_hz > before.offset_hz
                                       : after.offset_hz < before.offset_hz;
    if (!ok) {
      return "the RIT/XIT offset is " + offset_text(after.offset_hz) + ", not " + way + " from " +
             offset_text(before.offset_hz);
    }
  }
  // Only a change is asked for, not its direction, because going round the end makes a step up
  // from channel 99 land on a lower number.
  if (direction.channel && after.channel == before.channel) {
    return "the radio is still on memory channel " + two_digits(after.channel);
  }
  return std::nullopt;
}

Verdict unreadable(std::string_view frame) {
  return {Outcome::unreadable, unreadable_message(frame)};
}

// Judges an FA or FB answer. The frequency is read before the expectation is looked at, so a
// malformed answer is unreadable even when there is nothing to compare.
Verdict vfo_verdict(const ExpectedReport& report, std::string_view frame) {
  // Our own query echoed back, or an IF frame the radio sends by itself in
  // auto information: not the answer.
  const std::string_view query = query_text(report.query);
  const std::string_view name = query.substr(0, 2);
  if (frame.substr(0, 2) != name || frame == query) return {};
  const auto hz = read_vfo_frequency(frame, name);
  if (!hz) return unreadable(frame);
  if (!report.expected.vfo_hz) return {Outcome::answered, ""};
  if (*hz == *report.expected.vfo_hz) return {Outcome::confirmed, ""};
  const std::string vfo = report.query == Query::vfo_a ? "VFO A" : "VFO B";
  return {Outcome::differs,
          vfo + " is on " + khz_text(*hz) + ", not " + khz_text(*report.expected.vfo_hz)};
}

// The answer to "LK;" or "AC;": a switch the report names.
Verdict switch_verdict(const ExpectedReport& report, Family family, std::string_view frame) {
  // Both queries share this path. The first two characters pick out the answer, and a frame equal
  // to the whole query is its echo, so the caller keeps waiting.
  const std::string_view query = query_text(report.query);
  if (frame.substr(0, 2) != query.substr(0, 2) || frame == query) return {};
  const bool lock = report.query == Query::lock;
  const auto on = lock ? read_lock(frame, family) : read_tuner(frame);
  if (!on) return unreadable(frame);
  // An unset value means the report asked for no particular state, so a readable answer counts
  // only as answered.
  const std::optional<bool>& wanted = lock ? report.expected.locked : report.expected.tuner_on;
  if (!wanted) return {Outcome::answered, ""};
  if (*on == *wanted) return {Outcome::confirmed, ""};
  return {Outcome::differs, switch_words(lock ? "the dial lock" : "the tuner", *on)};
}

// The TS-990's answers to CB;, TB;, OM0; and MN0;.
Verdict main_sub_verdict(const ExpectedReport& report, Family family, std::string_view frame) {
  const std::string_view query = query_text(report.query);
  if (frame.substr(0, 2) != query.substr(0, 2) || frame == query) return {};
  const Expected& e = report.expected;
  switch (report.query) {
    // The receiver in use is compared as a function number, the same field that an IF answer fills
    // on other radios.
    case Query::receiver: {
      const auto receiver = read_receiver(frame);
      if (!receiver) return unreadable(frame);
      if (!e.function) return {Outcome::answered, ""};
      if (*receiver == *e.function) return {Outcome::confirmed, ""};
      return {Outcome::differs, "the radio is on " + function_text(*receiver) + ", not " +
                                    function_text(*e.function)};
    }
    // Split shows here as transmitting on the sub side, so that reading is compared directly with
    // the expected split.
    case Query::transmit: {
      const auto split = read_transmit_sub(frame);
      if (!split) return unreadable(frame);
      if (!e.split) return {Outcome::answered, ""};
      if (*split == *e.split) return {Outcome::confirmed, ""};
      return {Outcome::differs, switch_words("split", *split)};
    }
    case Query::mode: {
      const auto mode = read_main_mode(frame, family);
      if (!mode) return unreadable(frame);
      if (!e.mode) return {Outcome::answered, ""};
      if (*mode == *e.mode) return {Outcome::confirmed, ""};
      return {Outcome::differs, "the radio reports mode " + mode_text(*mode, family) + ", not " +
                                    mode_text(*e.mode, family)};
    }
    case Query::channel: {
      const auto channel = read_main_channel(frame);
      if (!channel) return unreadable(frame);
      if (!e.channel) return {Outcome::answered, ""};
      if (*channel == *e.channel) return {Outcome::confirmed, ""};
      return {Outcome::differs, "the radio is on memory channel " + two_digits(*channel) +
                                    ", not " + two_digits(*e.channel)};
    }
    // judge sends only the four queries above to this function. Another one would fall through to
    // waiting.
    default:
      break;
  }
  return {};
}

Verdict status_verdict(const ExpectedReport& report, Family family, std::string_view frame,
                       const std::optional<std::string>& before) {
  // Frames of other kinds are passed over. An IF frame the radio sends by itself does get through,
  // so the caller must pick the right one.
  if (!is_status_answer(frame)) return {};
  const auto status = read_status(frame, family);
  if (!status) return unreadable(frame);

  // A copy, because add_step fills in values that hold for this one comparison only.
  Expected expected = report.expected;
  Direction direction;
  std::optional<RadioStatus> earlier;
  // A short answer such as "?;" counts as having no state before: the step goes unchecked, but the
  // report's other fields are still compared. A longer answer that cannot be read ends as
  // unreadable instead.
  if (report.step != Step::none && before && short_answer(*before) == ShortAnswer::none) {
    earlier = read_status(*before, family);
    // The state before cannot be read: no step from it can be measured.
    if (!earlier) return unreadable(*before);
    add_step(report, *earlier, expected, direction);
  }
  // Both tests are needed: a step of unknown size in the RIT/XIT offset sets only the direction
  // and leaves `expected` empty.
  if (!expects_anything(expected) && direction.sign == 0) return {Outcome::answered, ""};
  if (auto message = difference(expected, *status, family)) {
    return {Outcome::differs, std::move(*message)};
  }
  // The sign is set only by add_step, which runs only once `earlier` holds a state, so reading
  // *earlier here is valid.
  if (direction.sign != 0) {
    if (auto message = moved(direction, *earlier, *status)) {
      return {Outcome::differs, std::move(*message)};
    }
  }
  return {Outcome::confirmed, ""};
}

}  // namespace

// These texts are sent as queries and also used to recognize answers: the first two characters are
// the answer's prefix, and the whole text is the echo. Each must therefore keep its closing ";".
std::string_view query_text(Query query) {
  switch (query) {
    case Query::identity:
      return "ID;";
    case Query::status:
      return "IF;";
    case Query::vfo_a:
      return "FA;";
    case Query::vfo_b:
      return "FB;";
    case Query::lock:
      return "LK;";
    case Query::tuner:
      return "AC;";
    case Query::receiver:
      return "CB;";
    case Query::transmit:
      return "TB;";
    case Query::mode:
      return "OM0;";
    case Query::channel:
      return "MN0;";
  }
  // Reached only with a value outside the enumerators, as the switch names them all.
  return "ID;";
}

std::string unreadable_message(std::string_view frame) {
  return "the radio's answer \"" + escaped(frame) + "\" is not a status zorvik can read";
}

std::string short_answer_message(ShortAnswer answer) {
  // The first two cases leave the switch for the general refusal text below. judge never passes
  // ShortAnswer::none.
  switch (answer) {
    case ShortAnswer::none:
    case ShortAnswer::refused_or_busy:
      break;
    case ShortAnswer::communication_error:
      return "the radio answered \"E;\": communication error";
    case ShortAnswer::not_finished:
      return "the radio answered \"O;\": not finished";
    case ShortAnswer::invalid_data:
      return "the radio answered \"N;\": the command's values are not valid";
  }
  return std::string(refused_reason);
}

Verdict judge(const ExpectedReport& report, Family family, std::string_view frame,
              const std::optional<std::string>& before) {
  // This has to come before the query is looked at. A frame like "?;" carries no query prefix, so
  // the functions below would take it for something else and wait on.
  if (const ShortAnswer shortly = short_answer(frame); shortly != ShortAnswer::none) {
    return {Outcome::refused, short_answer_message(shortly)};
  }
  switch (report.query) {
    case Query::identity:
      // Any identity answers: the radio is there and took the line.
      if (frame.size() > 3 && frame.substr(0, 2) == "ID") return {Outcome::answered, ""};
      // The echo "ID;" is exactly three characters and ends up here with the frames of other
      // kinds, so the caller reads on.
      return {};
    case Query::status:
      return status_verdict(report, family, frame, before);
    case Query::vfo_a:
    case Query::vfo_b:
      return vfo_verdict(report, frame);
    case Query::lock:
    case Query::tuner:
      return switch_verdict(report, family, frame);
    case Query::receiver:
    case Query::transmit:
    case Query::mode:
    case Query::channel:
      return main_sub_verdict(report, family, frame);
  }
  return {};
}

}  // namespace zorvik::commands
