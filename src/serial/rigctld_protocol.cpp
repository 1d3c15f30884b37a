/*
 * Builds the request line that hands a text to rigctld and reads the reply back piece by piece.
 * rigctld_request() makes both the line to send and the echo to expect, and a reader built from
 * that request checks the echo before it believes anything else. take() gathers bytes into lines,
 * read_line() moves through echo, body and answer, and read_rprt() ends the reply with a code. One
 * reader serves one reply: broken is final, and done changes only to broken.
 */
#include "serial/rigctld_protocol.h"

#include <algorithm>
#include <optional>

#include "numbers/characters.h"
#include "numbers/digits.h"

namespace zorvik::serial {

namespace {

// Whether `text` can stand as itself in one word of rigctld's command line:
// printable bytes without a blank (the word's end) or a backslash (which
// could start an escape), and not "?" first (rigctld then reads no COUNT
// after the word).
bool is_plain_word(std::string_view text) {
  // front() needs a byte to look at; rigctld_request() refuses an empty text before it calls this.
  if (text.front() == '?') return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte > '~' || c == '\\') return false;
  }
  return true;
}

std::string escaped_word(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string word;
  for (const char c : text) {
    // Unsigned, so that a byte such as 0xFF gives the indexes 15 and 15 and not a negative one
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    word += "\\0x";
    word += digits[byte >> 4];
    word += digits[byte & 0xF];
  }
  return word + "\\;";
}

// `bytes` as a report quotes them: printable ones as they are, the others
// as \xHH, the whole cut after 40 bytes.
std::string quoted(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  constexpr std::size_t most = 40;
  std::string quote = "\"";
  // The cut counts bytes before they are escaped, so 40 unprintable ones still make 160
  // characters.
  for (const char c : bytes.substr(0, most)) {
    const auto byte = static_cast<unsigned char>(c);
    // A quote mark or a backslash is written as \xHH too, so neither can be mistaken for the
    // closing quote or an escape.
    if (byte >= ' ' && byte <= '~' && c != '"' && c != '\\') {
      quote += c;
    } else {
      quote += "\\x";
      quote += digits[byte >> 4];
      quote += digits[byte & 0xF];
    }
  }
  return quote + (bytes.size() > most ? "...\"" : "\"");
}

constexpr std::string_view echo_head = "send_cmd_rx: ";
constexpr std::string_view reply_head = "Reply: ";
// Without a blank after it, so that a bare "RPRT" also reaches read_rprt() and is refused there,
// not added to the answer.
constexpr std::string_view rprt_head = "RPRT";

}  // namespace

Result<RigctldRequest> rigctld_request(std::string_view text, RigctldWants wants) {
  if (text.empty()) return Failure{"rigctld is given no empty text"};
  const bool plain = is_plain_word(text);
  // The form decides the limit: 102 bytes with a blank among them would need 102 * 5 + 2 = 512
  // characters, one too many, while 102 plain ones pass.
  if (text.size() > (plain ? rigctld_most_word : rigctld_most_escaped)) {
    return Failure{"rigctld cannot pass a text of " + std::to_string(text.size()) +
                   " characters: it takes " + std::to_string(rigctld_most_word) + ", or " +
                   std::to_string(rigctld_most_escaped) +
                   " written as escapes (a text with a blank, a backslash or a byte that is "
                   "not printable ASCII in it, or a '?' first)"};
  }
  RigctldRequest request;
  request.echo = plain ? std::string(text) : escaped_word(text);
  request.echo += wants == RigctldWants::answer ? " ;" : " 0";
  // The line is made from the echo, so what the reader compares cannot differ from what was sent:
  // "FA;" wanting an answer gives "FA; ;" and "+W FA; ;\n".
  request.line = "+W " + request.echo + "\n";
  return request;
}

RigctldReplyReader::RigctldReplyReader(const RigctldRequest& request, std::size_t most_bytes)
    : echo_(request.echo), most_bytes_(most_bytes) {}

RigctldReplyReader::State RigctldReplyReader::take(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size() && state_ != State::broken;) {
    // Tested before the cap and on every pass, so a byte after the RPRT line breaks the reply
    // whether it comes in the same call or a later one.
    if (state_ == State::done) {
      fail("rigctld sent more after its RPRT: " + quoted(bytes.substr(at)));
      break;
    }
    if (taken_ == most_bytes_) break;
    // Up to the line's end, within the cap.
    const std::size_t end = bytes.find('\n', at);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end + 1;
    // At least 1 here, as bytes are left and the cap is not reached; so the loop always moves on
    // and line_ is not empty at back().
    const std::size_t n = std::min(stop - at, most_bytes_ - taken_);
    line_.append(bytes.substr(at, n));
    taken_ += n;
    at += n;
    if (line_.back() == '\n') {
      line_.pop_back();
      const std::string line = std::move(line_);
      line_.clear();
      read_line(line);
    }
  }
  // Judged after the lines are read: a 48-byte reply under a cap of 48 is done, but under a cap of
  // 47 it breaks at byte 47.
  if (state_ == State::reading && taken_ == most_bytes_) {
    fail("rigctld's reply ran to " + std::to_string(most_bytes_) + " bytes without its end");
  }
  return state_;
}

void RigctldReplyReader::read_line(std::string_view line) {
  switch (part_) {
    case Part::echo: {
      // "send_cmd_rx: ECHO", or with one word (the VFO) before ECHO.
      bool ours = numbers::starts_with(line, echo_head);
      if (ours) {
        std::string_view rest = line.substr(echo_head.size());
        // The whole rest is compared first because the echo has a blank of its own. In "currVFO
        // FA; ;" the first blank ends the VFO and leaves "FA; ;"; a blank at the very start is no
        // VFO and is refused.
        if (rest != echo_) {
          const std::size_t blank = rest.find(' ');
          ours = blank != std::string_view::npos && blank > 0 && rest.substr(blank + 1) == echo_;
        }
      }
      if (!ours) {
        fail("rigctld's reply does not begin with this request: " + quoted(line));
        return;
      }
      part_ = Part::body;
      return;
    }
    case Part::body:
      if (numbers::starts_with(line, reply_head)) {
        const std::string_view rest = line.substr(reply_head.size());
        // With no answer, the code may follow on the same line, as in "Reply: RPRT 0"; an empty
        // rest is an empty answer, with the RPRT still to come.
        if (numbers::starts_with(rest, rprt_head)) {
          read_rprt(rest);
        } else {
          answer_ = std::string(rest);
          part_ = Part::answer;
        }
      } else if (numbers::starts_with(line, rprt_head)) {
        read_rprt(line);
      } else {
        fail("rigctld's reply is not in its protocol: " + quoted(line));
      }
      return;
    case Part::answer:
      if (numbers::starts_with(line, rprt_head)) {
        read_rprt(line);
      } else {
        // Puts back the line end that take() removed: "FA" and then "0;" become "FA\n0;".
        answer_ += '\n';
        answer_ += line;
      }
      return;
  }
}

void RigctldReplyReader::read_rprt(std::string_view line) {
  // "RPRT 0", or "RPRT -" and 1 to 4 digits, not all of them 0.
  int code = 0;
  bool good = false;
  if (line == "RPRT 0") {
    good = true;
  } else if (numbers::starts_with(line, "RPRT -")) {
    const std::string_view digits = line.substr(6);
    // The length is checked apart from the value, since leading zeros are allowed: "-00001" is
    // refused for its five digits, "-19" gives 19, and "-0" falls below the least value, 1.
    const std::optional<long> value =
        digits.size() <= 4 ? numbers::digits_value(digits, 1, 9999, numbers::LeadingZeros::allowed)
                           : std::nullopt;
    good = value.has_value();
    if (good) code = -static_cast<int>(*value);
  }
  if (!good) {
    fail("rigctld's reply ends in " + quoted(line) + ", which is not an RPRT rigctld gives");
    return;
  }
  code_ = code;
  state_ = State::done;
}

// Runs at most once for a reader, as take() reads nothing more once broken; so problem_ keeps the
// first fault.
void RigctldReplyReader::fail(std::string problem) {
  state_ = State::broken;
  problem_ = std::move(problem);
}

std::string rigctld_error_meaning(int code) {
  // Hamlib 4.5.4's error codes (include/hamlib/rig.h, enum rig_errcode_e).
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
  // The table is indexed by the code without its sign, so its order must stay: -9 finds "the radio
  // rejected the command", and -21 is already past its end.
  const int index = code < 0 ? -code : code;
  if (index < static_cast<int>(sizeof meanings / sizeof meanings[0])) return meanings[index];
  return "an error Hamlib knows by that number";
}

}  // namespace zorvik::serial
