#include "run/run.h"

#include <optional>
#include <string>

#include "commands/build_command.h"
#include "commands/command_table.h"
#include "commands/confirmation.h"
#include "commands/parameters.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "console/token_reader.h"
#include "numbers/conversions.h"
#include "run/confirm.h"
#include "run/echo.h"
#include "run/leftover_warning.h"
#include "run/run_state.h"
#include "run/signal_hold.h"
#include "run/usage.h"
#include "serial/port_problems.h"
#include "serial/serial_link.h"

namespace zorvik::run {

using numbers::integer_value;

namespace {

// The words read as integers before the command is known: port and command.
constexpr std::size_t last_slot = 2;

void warn_of_leftovers(console::Terminal& terminal, std::string_view word, WordReading reading) {
  const std::string warning = leftover_warning(word, reading);
  if (!warning.empty()) terminal.report(warning);
}

// A parameter at position p comes from the command line when it has at
// least p words, from the operator otherwise.
class CommandLineOrPrompts final : public commands::Parameters {
 public:
  CommandLineOrPrompts(const std::vector<std::string_view>& words, console::Prompts& prompts,
                       console::Terminal& terminal)
      : words_(words), prompts_(prompts), terminal_(terminal) {}

  commands::Reply frequency(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position, WordReading::decimal)) {
      frequency_from_word_ = true;
      const numbers::DecimalReading reading = numbers::read_decimal(*word);
      state.frequency = reading.value;
      state.frequency_entry = std::string(*word);
      // An empty word (a script's unset variable) or one in which no number
      // starts is no frequency: it must not send 0 kHz.
      return reading.number ? commands::Reply::given : commands::Reply::unreadable;
    }
    return prompts_.ask_frequency(state);
  }

  commands::Reply channel(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position, WordReading::integer)) {
      state.channel = integer_value(*word);
      return commands::Reply::given;
    }
    return prompts_.ask_channel(state);
  }

  commands::Reply mode(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position, WordReading::integer)) {
      state.mode = integer_value(*word);
      return commands::Reply::given;
    }
    return prompts_.ask_mode(state) ? commands::Reply::given : commands::Reply::ended;
  }

  // Whether the frequency came from the command line.
  bool frequency_from_word() const { return frequency_from_word_; }

 private:
  // The word at `position`, if the command line has one; a word with more
  // in it than its number is warned about as it is used.
  const std::string_view* word_at(int position, WordReading reading) const {
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= words_.size()) return nullptr;
    warn_of_leftovers(terminal_, words_[index], reading);
    return &words_[index];
  }

  const std::vector<std::string_view>& words_;
  console::Prompts& prompts_;
  console::Terminal& terminal_;
  bool frequency_from_word_ = false;
};

int input_ended(console::Terminal& terminal) {
  terminal.report("input ended; nothing sent to the radio");
  return exit_failed;
}

}  // namespace

int run(const std::vector<std::string_view>& words, console::Terminal& terminal,
        serial::SerialService& serial, const Settings& settings) {
  // Answered before anything else: no port is touched and nothing is read.
  if (answer_question(words, terminal)) return exit_sent;

  const ConfirmChoice& confirm = settings.confirm;
  if (!confirm.warning.empty()) terminal.report(confirm.warning);

  RunState state;
  const std::size_t n = words.size();
  for (std::size_t i = 1; i <= n && i <= last_slot; ++i) {
    state.args[i] = integer_value(words[i - 1]);
    warn_of_leftovers(terminal, words[i - 1], WordReading::integer);
    state.port = state.args[1];
  }

  console::TokenReader reader(terminal);
  console::Prompts prompts(terminal, reader);
  if (n < 1 && !prompts.ask_port(state.port)) return input_ended(terminal);

  // The port is set up before the menu, as soon as it is known.
  serial::SerialLink link(serial);
  const serial::Result<> opened = link.open_port(state.port, settings.ports);
  const std::string& port_problem = opened.problem();
  if (!opened) terminal.report(port_problem);

  // The menu clears the screen, and with it the report just made.
  const bool menu_shown = n < 2;
  console::Menu menu(terminal, reader);
  if (menu_shown && !menu.show_menu(state.command())) return input_ended(terminal);
  if (!commands::is_command_number(state.command())) return exit_no_such_command;

  CommandLineOrPrompts parameters(words, prompts, terminal);
  switch (commands::build_command(state.command(), state, parameters)) {
    case commands::BuildResult::built:
      break;
    case commands::BuildResult::input_ended:
      return input_ended(terminal);
    case commands::BuildResult::frequency_unreadable:
      terminal.report(!parameters.frequency_from_word()
                          ? std::string("that is not a frequency; nothing sent to the radio")
                          : "frequency \"" + state.frequency_entry +
                                "\" is not a number; nothing sent to the radio");
      return exit_failed;
    case commands::BuildResult::channel_unreadable:
      terminal.report("that is not a channel number; nothing sent to the radio");
      return exit_failed;
    case commands::BuildResult::frequency_out_of_range:
      terminal.report(
          "frequency " + state.frequency_entry +
          " kHz does not fit the radio's eleven-digit field; nothing sent to the radio");
      return exit_failed;
  }

  bool sent = false;
  bool confirmed = true;
  {
    // From the lead to the closed port nothing may end the run; a signal
    // that came meanwhile takes effect when the hold ends.
    SignalHold hold;
    // Asked for, and on a port that can be used: the radio is asked on it,
    // before the port is closed, whether it did what the text asked.
    std::optional<Confirmer> confirmer;
    if (confirm.on && link.port() != nullptr) {
      confirmer.emplace(*link.port(), commands::check_for(state.command(), state.text), state.text,
                        link.line());
      confirmer->before_text();
    }
    Echo echo(terminal);
    echo.begin();
    std::string taken;
    link.send_text(state.text, echo, confirmer ? &taken : nullptr);
    sent = link.all_sent();
    if (!sent && !link.failure().empty()) {
      terminal.report(serial::at_port(link.where(), "cannot send: " + link.failure()));
    }
    if (sent && confirmer) {
      const Confirmation confirmation = confirmer->after_text(taken);
      confirmed = confirmation.confirmed;
      if (!confirmed) {
        terminal.report(serial::at_port(link.where(), "not confirmed: " + confirmation.problem));
      }
    }
    link.close();
    echo.finish();
    // Said again after the echo's error lines, so that the reason is the
    // last thing on the screen the menu cleared.
    if (menu_shown && !port_problem.empty()) terminal.report(port_problem);
  }
  if (!sent) return exit_failed;
  return confirmed ? exit_sent : exit_not_confirmed;
}

}  // namespace zorvik::run
