#include "run/run.h"

#include <optional>
#include <string>

#include "commands/build_command.h"
#include "commands/command_table.h"
#include "commands/confirmation.h"
#include "commands/parameters.h"
#include "commands/radio_answer.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "console/token_reader.h"
#include "numbers/conversions.h"
#include "run/confirm.h"
#include "run/echo.h"
#include "run/leftover_warning.h"
#include "run/run_state.h"
#include "run/signal_hold.h"
#include "run/switch_settings.h"
#include "run/trace.h"
#include "run/usage.h"
#include "run/warnings.h"
#include "serial/port_problems.h"
#include "serial/serial_link.h"

namespace zorvik::run {

namespace {

// The words read as integers before the command is known: port and command.
constexpr std::size_t last_slot = 2;

// A parameter at position p comes from the command line when it has at
// least p words, from the operator otherwise, and `link` lets the port go
// before the operator is asked. A word with more in it than its number is
// warned about as it is used; with ZORVIK_STRICT=1 that warning refuses it.
class CommandLineOrPrompts final : public commands::Parameters {
 public:
  CommandLineOrPrompts(const std::vector<std::string_view>& words, console::Prompts& prompts,
                       Warnings& warnings, serial::SerialLink& link)
      : words_(words), prompts_(prompts), warnings_(warnings), link_(link) {}

  commands::Reply frequency(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position)) {
      frequency_from_word_ = true;
      const numbers::DecimalReading reading = numbers::read_decimal(*word);
      state.frequency = reading.value;
      state.frequency_entry = std::string(*word);
      if (!warnings_.warn(leftover_warning(*word, reading))) return strictly_refused();
      // An empty word (a script's unset variable) or one in which no number
      // starts is no frequency: it must not send 0 kHz.
      return reading.number ? commands::Reply::given : commands::Reply::unreadable;
    }
    link_.let_go();
    return prompts_.ask_frequency(state);
  }

  commands::Reply channel(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position)) {
      return integer_from(*word, "channel", commands::channel_range, state.channel);
    }
    link_.let_go();
    return prompts_.ask_channel(state);
  }

  commands::Reply mode(commands::CommandValues& state, int position) override {
    if (const auto word = word_at(position)) {
      return integer_from(*word, "mode", commands::mode_range, state.mode);
    }
    link_.let_go();
    return prompts_.ask_mode(state);
  }

  std::string refusal() const override { return refusal_.empty() ? prompts_.refusal() : refusal_; }

  // Whether the frequency came from the command line.
  bool frequency_from_word() const { return frequency_from_word_; }

 private:
  // A channel or mode word's value into `field`, or `refused` when no 16-bit
  // field holds it.
  commands::Reply integer_from(std::string_view word, std::string_view name, std::string_view range,
                               std::int16_t& field) {
    const numbers::IntegerReading reading = numbers::read_integer(word);
    if (!numbers::fits_16_bits(reading.value)) {
      refusal_ = commands::not_a_number_line(name, reading.text, range);
      return commands::Reply::refused;
    }
    field = static_cast<std::int16_t>(reading.value);
    if (!warnings_.warn(leftover_warning(word, reading))) return strictly_refused();
    return commands::Reply::given;
  }

  commands::Reply strictly_refused() {
    refusal_ = std::string(strict_refusal);
    return commands::Reply::refused;
  }

  // The word at `position`, if the command line has one.
  const std::string_view* word_at(int position) const {
    const auto index = static_cast<std::size_t>(position - 1);
    return index < words_.size() ? &words_[index] : nullptr;
  }

  const std::vector<std::string_view>& words_;
  console::Prompts& prompts_;
  Warnings& warnings_;
  serial::SerialLink& link_;
  bool frequency_from_word_ = false;
  std::string refusal_;
};

// Port numbers from the command line: any that names a ZORVIK_COMn.
constexpr std::string_view port_range = "1 to 32767";

std::string command_refusal(std::string_view number) {
  return commands::not_a_number_line("command", number, "0 to 36");
}

// Opens COM `port` on `link` as `settings` have it, its bytes traced to
// `terminal` when ZORVIK_TRACE=1 asks for it.
serial::Result<> open_link(serial::SerialLink& link, int port, const Settings& settings,
                           console::Terminal& terminal, serial::SerialService& serial) {
  serial::Result<> opened = link.open_port(port, settings.ports);
  if (opened && settings.trace) {
    link.wrap_port([&](std::unique_ptr<serial::Port> plain) {
      return traced_port(std::move(plain), terminal, serial.clock());
    });
  }
  return opened;
}

// A port number for --status: digits only, 1 to 32767.
int status_port(std::string_view word) {
  if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != word.npos) {
    return 0;
  }
  const long value = std::stol(std::string(word));
  return value <= 32767 ? static_cast<int>(value) : 0;
}

// `zorvik --status N`: the radio's IF answer on COM N, one "name=value"
// line each.
int report_status(std::string_view word, console::Terminal& terminal, serial::SerialService& serial,
                  const Settings& settings) {
  const int port = status_port(word);
  if (port < 1) {
    terminal.report("--status takes a port number from 1 up, not \"" + std::string(word) + "\"");
    return exit_failed;
  }
  serial::SerialLink link(serial);
  const serial::Result<> opened = open_link(link, port, settings, terminal, serial);
  if (!opened) {
    terminal.report(opened.problem());
    return exit_failed;
  }
  Confirmer confirmer(*link.port(), commands::Check{}, "", link.line(), serial.clock());
  commands::RadioStatus status;
  const Confirmation result = confirmer.read_status(status);
  link.close();
  if (!result.confirmed) {
    terminal.report(serial::at_port(link.where(), "cannot read the status: " + result.problem));
    return exit_not_confirmed;
  }
  terminal.write(commands::status_lines(status));
  return exit_sent;
}

int input_ended(console::Terminal& terminal) {
  terminal.report("input ended; nothing sent to the radio");
  return exit_failed;
}

int refused(console::Terminal& terminal, std::string_view line) {
  terminal.report(line);
  return exit_failed;
}

}  // namespace

int run(const std::vector<std::string_view>& words, console::Terminal& terminal,
        serial::SerialService& serial, const Settings& settings) {
  for (const std::string& warning : settings.warnings) terminal.report(warning);
  // Answered before anything else: no port is touched and nothing is read.
  if (answer_question(words, terminal)) return exit_sent;

  const SwitchChoice& strict = settings.strict;
  if (!strict.refusal.empty()) return refused(terminal, strict.refusal);
  if (strict.on && !settings.warnings.empty()) return refused(terminal, strict_refusal);

  if (words.size() == 2 && words[0] == "--status") {
    return report_status(words[1], terminal, serial, settings);
  }

  const ConfirmChoice& confirm = settings.confirm;
  if (!confirm.refusal.empty()) return refused(terminal, confirm.refusal);
  Warnings warnings(terminal, strict.on);

  RunState state;
  const std::size_t n = words.size();
  // The command number as typed, for the line that refuses it.
  std::string command_text;
  for (std::size_t i = 1; i <= n && i <= last_slot; ++i) {
    const numbers::IntegerReading reading = numbers::read_integer(words[i - 1]);
    // A 16-bit field would keep only the low bits: 65539 would be command 3,
    // and key the transmitter.
    if (!numbers::fits_16_bits(reading.value)) {
      terminal.report(i == 1 ? commands::not_a_number_line("port", reading.text, port_range)
                             : command_refusal(reading.text));
      return i == 1 ? exit_failed : exit_no_such_command;
    }
    state.args[i] = static_cast<std::int16_t>(reading.value);
    if (i == 2) command_text = reading.text.empty() ? std::string("0") : reading.text;
    if (!warnings.warn(leftover_warning(words[i - 1], reading))) {
      return refused(terminal, strict_refusal);
    }
    state.port = state.args[1];
  }

  console::TokenReader reader(terminal);
  console::Prompts prompts(terminal, reader);
  if (n < 1) {
    switch (prompts.ask_port(state.port)) {
      case commands::Reply::ended:
        return input_ended(terminal);
      case commands::Reply::refused:
        return refused(terminal, prompts.refusal());
      case commands::Reply::given:
      case commands::Reply::unreadable:
        break;
    }
  }

  // The port is set up before the menu, as soon as it is known.
  serial::SerialLink link(serial);
  const serial::Result<> opened = open_link(link, state.port, settings, terminal, serial);
  std::string port_problem = opened.problem();
  if (!opened) terminal.report(port_problem);
  // While the operator is asked, other runs may use the port: an operator
  // at the menu must not keep a script's command off the radio. It is held
  // again for the command alone, on its way and while it is confirmed.
  //
  // The menu clears the screen, and with it the report just made: the menu
  // makes it again below the clear.
  const bool menu_shown = n < 2;
  console::Menu menu(terminal, reader);
  if (menu_shown) link.let_go();
  if (menu_shown && !menu.show_menu(state.command(), port_problem)) return input_ended(terminal);
  if (!commands::is_command_number(state.command())) {
    terminal.report(command_refusal(command_text));
    return exit_no_such_command;
  }

  CommandLineOrPrompts parameters(words, prompts, warnings, link);
  switch (commands::build_command(state.command(), state, parameters)) {
    case commands::BuildResult::built:
      break;
    case commands::BuildResult::input_ended:
      return input_ended(terminal);
    case commands::BuildResult::value_refused:
      return refused(terminal, parameters.refusal());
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

  // Words after those the command uses are never read: a script that gave
  // one meant something by it, so it is told. When there are any, the
  // command line gave every word the command uses, so nothing was asked.
  const auto& command = commands::command_table[static_cast<std::size_t>(state.command())];
  const std::size_t used =
      last_slot + static_cast<std::size_t>(commands::words_used(command.builder));
  if (n > used) {
    const std::vector<std::string_view> unused(words.begin() + static_cast<std::ptrdiff_t>(used),
                                               words.end());
    if (!warnings.warn(unused_words_warning(state.command(), used - last_slot, unused))) {
      return refused(terminal, strict_refusal);
    }
  }

  // Waited for, when another run has the port now, before the lead is
  // shown; with nothing held yet, a signal meanwhile ends the run at once.
  if (const serial::Result<> back = link.take_back(); !back) {
    port_problem = back.problem();
    terminal.report(port_problem);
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
      confirmer.emplace(*link.port(), commands::check_for(state.report), state.text, link.line(),
                        serial.clock());
      confirmer->before_text();
    }
    Echo echo(terminal);
    echo.begin();
    std::string taken;
    link.send_text(state.text, echo, confirmer ? &taken : nullptr);
    sent = link.all_sent();
    if (!sent && !link.failure().empty()) {
      terminal.report(serial::at_port(link.where(), link.failure_report()));
    }
    if (sent && confirmer) {
      const Confirmation confirmation = confirmer->after_text(taken);
      confirmed = confirmation.confirmed;
      if (!confirmed) {
        terminal.report(serial::at_port(link.where(), "not confirmed: " + confirmation.problem));
      }
    }
    // A text that reached the host's end of a connection may yet not reach
    // the radio: the port says so here. A confirmed one has arrived.
    if (sent && !link.finish(confirmer && confirmed)) {
      sent = false;
      terminal.report(serial::at_port(link.where(), link.failure_report()));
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
