#pragma once
// Whether the radio did what a command's text asked. After the text is sent
// the radio is asked one query ("FA;", "FB;" or "IF;"), and each frame that
// comes back is judged against what the text should have done. For the
// commands that change something relative to where the radio was (the dial
// and RIT/XIT offset steps) the radio's IF answer from before the text was
// sent is compared too. This is the pure part: no line is read or written.
//
// How a caller uses it:
//   1. check = check_for(command, text)
//   2. if check.before_wanted: send "IF;" and keep the first frame for which
//      is_status_answer() is true as `before` (none if "?;" or nothing came).
//   3. send the text, then check.query; feed every frame from a FrameReader
//      to judge() until its outcome is no longer Outcome::waiting.
// Any IF frame after the text counts as the answer to "IF;": a radio in auto
// information sends its own, and they show the state after the text too. So
// frames that arrived before the text was sent must not be fed to judge().

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::commands {

// What the answer must show; a field left empty is not looked at.
struct Expected {
  std::string vfo_digits;       // FA/FB: exactly the eleven digits that were sent
  std::optional<int> function;  // 0 VFO A, 1 VFO B, 2 memory
  std::optional<int> channel;
  std::optional<std::uint64_t> hz;  // the IF frequency
  std::optional<int> mode;
  std::optional<bool> transmitting;
  std::optional<bool> rit;
  std::optional<bool> xit;
  std::optional<bool> split;
  std::optional<bool> scanning;
  std::optional<int> offset_hz;
};

// A change measured from the IF answer before the text was sent.
enum class Step { none, dial_up, dial_down, offset_up, offset_down };

struct Check {
  std::string query = "IF;";   // "IF;", "FA;" or "FB;"
  bool before_wanted = false;  // send "IF;" before the text, for Step
  Expected expected;
  Step step = Step::none;
};

// The check for command number `command` (0 to 36) whose text was `sent_text`.
// A text not in the form the command's check knows (a channel written in
// three digits, a mode of two), and any other number, get the plain check:
// the radio must answer "IF;" at all.
Check check_for(int command, std::string_view sent_text);

enum class Outcome {
  waiting,    // the frame is not the answer (an IF frame of the radio's own
              // while waiting for FA/FB, an echo of the query): read on
  confirmed,  // the answer shows what the text should have done
  answered,   // the radio answered, but there was nothing in the answer to
              // compare (a plain check, a layout not known, no usable before)
  refused,    // the radio answered "?;"
  differs,    // the answer shows something else; `message` says what
};

struct Verdict {
  Outcome outcome = Outcome::waiting;
  std::string message;  // one line, for refused and differs; empty otherwise
};

// The verdict on one frame (with its ";") that came after the text was sent.
// `before` is the IF answer from before the text, when the check wanted one
// and the radio gave it.
Verdict judge(const Check& check, std::string_view frame,
              const std::optional<std::string>& before = std::nullopt);

}  // namespace zorvik::commands
