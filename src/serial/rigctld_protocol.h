#pragma once
// Hamlib rigctld's raw pass-through, as the rigctld:// port speaks it: the
// request that hands one text to the radio, and the reading of rigctld's
// reply to it. Pure code: no sockets, no clock, and nothing known of the
// texts beyond their bytes.
//
// Each text goes as one "W" request (send_cmd_rx) with the extended
// response ("+"): "+W WORD COUNT\n". WORD is the text itself when every
// byte of it can stand in one word of rigctld's command line, or else the
// text with every byte written as rigctld's byte escape "\0xHH" and the
// list ended by "\;" (Hamlib 4.5.4 tests/rigctl_parse.c: a word holding
// "\0x" is read as the numbers it lists, each after one character, until
// one is not a number; the end inside the word keeps rigctld from reading
// on past it); so every byte passes, blanks included. COUNT is "0" for a
// setting (rigctld reads nothing back) and ";" for a query (rigctld returns
// the radio's answer up to its ';').
//
// Measured with Hamlib 4.5.4's rigctld holding a TS-440 (model 2002, 4800
// baud) on a pseudo-terminal, on loopback, from request to "RPRT 0":
//   +W ;FA00007060000; 0             21.6 ms
//   +W ;FA00007061000; ;            522.2 ms (waits its read timeout for a ';')
//   +w ;FB00007062000;              522.1 ms ("w" always reads until its timeout)
//   +W FA; ;                         21.7 ms, the answer "FA00007061000;" back
//   +W \0x3B\0x46...\0x3B\; 0        21.5 ms (the 40-byte memory write, blanks
//                                    and all, as escapes)
// So a setting never waits rigctld's read timeout, whatever its bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "serial/bounds.h"
#include "serial/result.h"

namespace zorvik::serial {

// What a request asks back of the radio.
enum class RigctldWants {
  nothing,  // a setting: rigctld reads no answer
  answer,   // a query: rigctld returns the answer up to its ';'
};

// rigctld reads a word of its command line into 511 characters (Hamlib
// 4.5.4's MAXARGSZ; a longer one overruns it), so a text goes as itself
// up to 511 bytes, and as escapes (five characters a byte, and the end's
// two) up to 101.
inline constexpr std::size_t rigctld_most_word = 511;
inline constexpr std::size_t rigctld_most_escaped = (rigctld_most_word - 2) / 5;

struct RigctldRequest {
  std::string line;  // what goes to rigctld, "+W WORD COUNT\n"
  std::string echo;  // what rigctld repeats of it first, "WORD COUNT"
};

// The request that passes `text` (not empty) to the radio whole, wanting
// `wants` back; or, for a text too long for rigctld, why it cannot go.
// This is the one judgement of what rigctld can pass.
Result<RigctldRequest> rigctld_request(std::string_view text, RigctldWants wants);

// Reads rigctld's reply to one request as its bytes come, strictly:
//
//   send_cmd_rx: [VFO ]ECHO\n        (VFO when rigctld runs with -o)
//   [Reply: [ANSWER\n]]RPRT CODE\n
//
// where CODE is "0" or "-" and 1 to 4 digits (a negative code is Hamlib's
// error; "-0" is none). ANSWER may run over several lines up to the one
// beginning "RPRT". Anything else is a protocol error: a reply that does
// not begin with the echo of this request, any other RPRT ("RPRT 1",
// "RPRT 0junk", "RPRT -1.5"), a byte after the RPRT line, and a reply of
// more than `most_bytes` bytes, which is an error the moment it has them.
class RigctldReplyReader {
 public:
  enum class State { reading, done, broken };

  explicit RigctldReplyReader(const RigctldRequest& request,
                              std::size_t most_bytes = most_received_bytes);

  // Reads `bytes`, the next that rigctld sent; returns the state after them.
  State take(std::string_view bytes);

  State state() const { return state_; }
  // Once done: the RPRT code (0, or a negative error), and the radio's
  // answer rigctld returned ("" when none).
  int code() const { return code_; }
  const std::string& answer() const { return answer_; }
  // Once broken: what was wrong, in words for a report.
  const std::string& problem() const { return problem_; }

 private:
  void read_line(std::string_view line);
  void read_rprt(std::string_view line);
  void fail(std::string problem);

  enum class Part { echo, body, answer };
  std::string echo_;
  std::size_t most_bytes_;
  std::size_t taken_ = 0;
  std::string line_;  // the line not yet ended
  Part part_ = Part::echo;
  State state_ = State::reading;
  int code_ = 0;
  std::string answer_;
  std::string problem_;
};

// What rigctld's negative RPRT `code` means, in a few words.
std::string rigctld_error_meaning(int code);

}  // namespace zorvik::serial
