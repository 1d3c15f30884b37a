/*
 * Turns the command line's words into Options and builds the help text. parse_options walks the
 * words once, left to right, and stops at the first problem, returning its text; an empty string
 * means success. Words before the problem have already changed the Options by then, so main prints
 * the message with the usage and exits instead of using them. The helpers only parse or refuse a
 * value, while parse_options picks the message. Model names come from all_models(), so the check
 * and the help both follow the model table.
 */
#include "radio/options.h"

#include "radio/model.h"

namespace zorvik::radio {

namespace {

// A word's value, from "--name VALUE" or "--name=VALUE"; false when `word`
// is not that option. An empty or missing value comes out empty.
bool option_value(const std::vector<std::string_view>& words, std::size_t& i, std::string_view name,
                  std::string_view& value) {
  const std::string_view word = words[i];
  if (word == name) {
    // Stepping `i` also moves the caller's loop past the value, so it is not read again as an
    // option. The next word is taken as it stands: "--link --state" gives the path "--state".
    value = i + 1 < words.size() ? words[++i] : std::string_view();
    return true;
  }
  // The size test keeps word[name.size()] inside the word, and the "=" keeps longer names from
  // matching: "--model=ts480" gives "ts480", while "--models" ends as an unknown word.
  if (word.size() > name.size() && word.substr(0, name.size()) == name &&
      word[name.size()] == '=') {
    value = word.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Whole milliseconds from 0 to the longest delay, digits only.
bool parse_delay(std::string_view text, int& ms) {
  // At most five digits keep the value within 99999, so the sum below cannot overflow an int.
  // Leading zeros count: "000010" is refused.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > longest_answer_delay_ms) return false;
  // Written only on success, so a refused text leaves the caller's number as it was.
  ms = value;
  return true;
}

// The short answer "?;", "E;", "O;" or "N;" that `text` names, given with
// or without its semicolon ("E" or "E;"); empty when it names none.
std::string short_answer(std::string_view text) {
  // Only a two-character text loses its semicolon, so "E;" and "E" both come out as "E;", while a
  // lone ";" names nothing.
  if (text.size() == 2 && text[1] == ';') text.remove_suffix(1);
  if (text != "?" && text != "E" && text != "O" && text != "N") return "";
  return std::string(text) + ";";
}

bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

std::string model_names() {
  std::string names;
  for (const Model* model : all_models()) {
    names += (names.empty() ? "" : ", ") + std::string(model->name);
  }
  return names;
}

}  // namespace

// Flags must match exactly, so "--state=1" is an unknown word. When an option is repeated, the
// last value wins. --help does not end the walk, so a bad word after it is still reported, and
// main looks at the problem before the help.
std::string parse_options(const std::vector<std::string_view>& words, Options& options) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    std::string_view value;
    if (word == "--state") {
      options.print_state = true;
    } else if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--off") {
      options.off = true;
    } else if (word == "--auto-info") {
      options.auto_info = true;
    } else if (word == "--short-status") {
      options.short_status = true;
    } else if (word == "--deaf") {
      options.deaf = true;
    } else if (option_value(words, i, "--model", value)) {
      // main dereferences find_model's result without a test, so an unknown name has to be refused
      // here.
      if (find_model(value) == nullptr) return "--model needs one of: " + model_names();
      options.model = std::string(value);
    } else if (option_value(words, i, "--refusal", value)) {
      options.refusal = short_answer(value);
      // An empty refusal is a valid setting, meaning no answer, but only the word "none" may ask
      // for it; a missing value or a misspelt one also comes out empty and is reported.
      if (options.refusal.empty() && value != "none") {
        return "--refusal needs ?;, E;, O;, N; (or ?, E, O, N) or none";
      }
    } else if (option_value(words, i, "--busy", value)) {
      // parse_delay checks the digits and its own upper limit; the second test applies the limit
      // for commands, after the number has been stored.
      if (!parse_delay(value, options.busy) || options.busy > most_busy_commands) {
        return "--busy needs a count of commands, 0 to " + std::to_string(most_busy_commands);
      }
    } else if (option_value(words, i, "--push-every", value)) {
      // parse_delay accepts 0 to 9 as well, so the lower bound needs its own test.
      if (!parse_delay(value, options.push_every_ms) || options.push_every_ms < 10) {
        return "--push-every needs whole milliseconds, 10 to " +
               std::to_string(longest_answer_delay_ms);
      }
    } else if (option_value(words, i, "--reject", value)) {
      options.reject = short_answer(value);
      if (options.reject.empty()) return "--reject needs ?;, E;, O; or N; (or ?, E, O, N)";
    } else if (option_value(words, i, "--id", value)) {
      if (value.size() != 3 || !all_digits(value)) return "--id needs three digits";
      // Takes the same form as a model's own id: "019" becomes "ID019;". main points the model's
      // string_view at this text, so the Options must outlive that model.
      options.id = "ID" + std::string(value) + ";";
    } else if (option_value(words, i, "--link", value)) {
      // main reads an empty link as none wanted, so a missing path must be reported here or it
      // would pass unnoticed.
      if (value.empty()) return "--link needs a path";
      options.link = std::string(value);
    } else if (option_value(words, i, "--answer-delay", value)) {
      if (!parse_delay(value, options.answer_delay_ms)) {
        return "--answer-delay needs whole milliseconds, 0 to " +
               std::to_string(longest_answer_delay_ms);
      }
    } else {
      return "unknown word: " + std::string(word);
    }
  }
  return {};
}

std::string usage() {
  // The 22 blanks put each model under the column where the option descriptions start.
  std::string models;
  for (const Model* model : all_models()) {
    models += "                      " + std::string(model->name) + ": " +
              std::string(model->radios) + "\n";
  }
  // The limits in this text are typed out, unlike those in parse_options' messages, so a change to
  // most_busy_commands or longest_answer_delay_ms needs an edit here too.
  return "usage: zorvik-radio [--model NAME] [--link PATH] [--state] [--off] [--deaf]\n"
         "                    [--answer-delay MS] [--auto-info] [--refusal ANSWER] [--id DIGITS]\n"
         "                    [--busy COUNT] [--push-every MS] [--short-status]\n"
         "                    [--reject ANSWER]\n"
         "A virtual Kenwood TS-440 (or another model) on a pseudo-terminal. The first line\n"
         "printed is the port's device path; then one line per command received, with its\n"
         "effect.\n"
         "  --model NAME        the radio's family, its texts and answers (ts440 if not\n"
         "                      given):\n" +
         models +
         "  --deaf              answer queries, refuse what does not parse, carry out no\n"
         "                      setting\n"
         "  --refusal ANSWER    answer a refused command with ?; (the default), E;, O; or\n"
         "                      N;, or with nothing (none)\n"
         "  --reject ANSWER     answer every setting ?;, E;, O; or N; and carry none out\n"
         "  --id DIGITS         answer ID; with these three digits, not the model's own\n"
         "  --short-status      the TS-440's IF answer with one blank, not four, before\n"
         "                      its \";\" (35 characters, the IC-10 form)\n"
         "  --busy COUNT        answer the first COUNT commands ?; (busy), carrying out\n"
         "                      none of them (0 to 100)\n"
         "  --push-every MS     while auto information is on, push a frame (IF on the\n"
         "                      TS-440, FA on later models) every MS milliseconds (10 to\n"
         "                      10000), once a client has written\n"
         "  --link PATH         also make a symbolic link at PATH to the port (removed on\n"
         "                      exit if still its own); refused while PATH leads to a\n"
         "                      pseudo-terminal in use or another character device\n"
         "  --state             print the radio's whole state when it ends\n"
         "  --off               a radio switched off: log what arrives, carry out and\n"
         "                      answer nothing\n"
         "  --answer-delay MS   send each answer (and auto information frame) MS\n"
         "                      milliseconds (0 to 10000) after its command; commands are\n"
         "                      still carried out at once, in order\n"
         "  --auto-info         start in auto information mode, as after AI1;: send an IF\n"
         "                      frame unasked after each command that changes the state,\n"
         "                      and before each answer to FA;, FB; or MD; (AI0; ends it)\n"
         "The log never holds the radio up: lines its reader does not take are dropped,\n"
         "and the log says how many.\n"
         "Ctrl-C (SIGINT), SIGTERM or SIGHUP ends it.\n";
}

}  // namespace zorvik::radio
