#pragma once
// The radio's command line: zorvik-radio [--model NAME] [--link PATH]
// [--state] [--off] [--deaf] [--answer-delay MS] [--auto-info]
// [--refusal ANSWER] [--id DIGITS] [--busy COUNT] [--push-every MS]
// [--short-status] [--help].

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {

inline constexpr int longest_answer_delay_ms = 10000;
inline constexpr int most_busy_commands = 100;

struct Options {
  std::string link;          // where to make a symbolic link to the port; "" = none
  bool print_state = false;  // print the whole state on exit
  bool off = false;          // switched off: log commands, carry out and answer none
  int answer_delay_ms = 0;   // how long after its command each answer goes out
  bool auto_info = false;    // start in auto information mode, as after AI1
  bool help = false;
  std::string model = "ts440";  // a name find_model knows
  std::string reject;           // "?;", "E;", "O;" or "N;" for every setting; "" = none
  bool deaf = false;            // answers queries, carries out no setting
  std::string refusal = "?;";   // the answer to a refused command; "" = none
  std::string id;               // "IDnnn;" in place of the model's own; "" = its own
  bool short_status = false;    // the TS-440's IF answer 35 characters long
  int busy = 0;                 // the first so many commands answered "?;"
  int push_every_ms = 0;        // auto information frames this often; 0 = never
};

// Reads the words after the program's name into `options`. Returns "" or
// what is wrong with them.
std::string parse_options(const std::vector<std::string_view>& words, Options& options);

// The usage text, several lines.
std::string usage();

}  // namespace zorvik::radio
