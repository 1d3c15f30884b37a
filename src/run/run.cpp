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
#include "console/report_line.h"
#include "console/token_reader.h"
#include "numbers/conversions.h"
#include "numbers/digits.h"
#include "run/confirm.h"
#include "run/echo.h"
#include "run/leftover_warning.h"
#include "run/radio_setting.h"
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
constexpr std::size_t words_before_values = 2;

// How many command-line words a run of `command` (0 to 36) uses: the port,
// the command number and the command's values.
std::size_t words_of(int command) {
  const auto& entry = commands::command_table[static_cast<std::size_t>(command)];
  return words_before_values + static_cast<std::size_t>(commands::words_used(entry.builder));
}

// A parameter at position p comes from the command line when it has at
// least p words, from the operator otherwise. A word with more in it than
// its number is warned about as it is used; with ZORVIK_STRICT=1 that
// warning refuses it.
class CommandLineOrPrompts final : public commands::Parameters {
 public:
  CommandLineOrPrompts(const std::vector<std::string_view>& words, console::Prompts& prompts,
                       Warnings& warnings)
      : words_(words), prompts_(prompts), warnings_(warnings) {}

  commands::Reply frequency(commands::CommandValues& state, int position) override {
    const auto word = word_at(position);
    if (!word) return prompts_.ask_frequency(state);
    frequency_from_word_ = true;
    const numbers::DecimalReading reading = numbers::read_decimal(*word);
    state.frequency = reading.value;
    // As the report shows it: a word of any length costs no more.
    state.frequency_entry = console::reportable(*word);
    if (!warnings_.warn(leftover_warning(*word, reading))) return strictly_refused();
    // An empty word (a script's unset variable) or one in which no number
    // starts is no frequency: it must not send 0 kHz.
    return reading.number ? commands::Reply::given : commands::Reply::unreadable;
  }

  commands::Reply channel(commands::CommandValues& state, int position) override {
    const auto word = word_at(position);
    if (!word) return prompts_.ask_channel(state);
    return integer_from(*word, "channel", commands::channel_range, state.channel);
  }

  commands::Reply mode(commands::CommandValues& state, int position) override {
    const auto word = word_at(position);
    if (!word) return prompts_.ask_mode(state);
    return integer_from(*word, "mode", commands::mode_range, state.mode);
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
  bool frequency_from_word_ = false;
  std::string refusal_;
};

std::string command_refusal(std::string_view number) {
  return commands::not_a_number_line("command", number, "0 to 36");
}

// Opens COM `port` on `link` as `settings` have it, its bytes traced to
// `terminal` when ZORVIK_TRACE asks for it.
serial::Result<> open_link(serial::SerialLink& link, int port, const Settings& settings,
                           console::Terminal& terminal, serial::SerialService& serial) {
  serial::Result<> opened = link.open_port(port, settings.ports);
  if (opened && settings.trace.on) {
    link.wrap_port([&](std::unique_ptr<serial::Port> plain) {
      return traced_port(std::move(plain), terminal, serial.clock());
    });
  }
  return opened;
}

// The family of the radio on COM `port`, as `choice` gives it or, for
// "auto", as the radio's answer to "ID;" names it; or the line that says
// why there is none.
struct FamilyFound {
  commands::Family family = commands::Family::ts440;
  std::string problem;
  std::string warning;   // an identity other radios answer too
  std::string identity;  // under "auto": the radio's answer that chose the family
};
FamilyFound find_family(const RadioChoice& choice, serial::SerialLink& link, int port,
                        clock::Clock& clock) {
  if (!choice.automatic || link.port() == nullptr) return {choice.family, {}, {}, {}};
  Confirmer confirmer(*link.port(), commands::ExpectedReport{}, choice.family, "", link.line(),
                      clock);
  std::string answer;
  const Confirmation asked = confirmer.identify(answer);
  if (!asked.confirmed) {
    return {choice.family,
            serial::at_port(link.where(), "cannot ask the radio which it is: " + asked.problem),
            {},
            {}};
  }
  const auto family = commands::family_for_identity(answer);
  if (!family) return {choice.family, unknown_identity_line(port, answer), {}, {}};
  return {*family, {}, shared_identity_warning(port, answer, *family), answer};
}

// `zorvik --status N`: the radio's IF answer on COM N, one "name=value"
// line each.
int report_status(std::string_view word, console::Terminal& terminal, serial::SerialService& serial,
                  const Settings& settings) {
  // Digits only, 1 to highest_port.
  const std::optional<long> port =
      numbers::digits_value(word, 1, highest_port, numbers::LeadingZeros::allowed);
  if (!port) {
    terminal.report("--status takes a port number from 1 up, not \"" + console::reportable(word) +
                    "\"");
    return exit_failed;
  }
  const int number = static_cast<int>(*port);
  const RadioChoice choice = radio_choice(number, settings);
  if (!choice.refusal.empty()) {
    terminal.report(choice.refusal);
    return exit_failed;
  }
  serial::SerialLink link(serial);
  const serial::Result<> opened = open_link(link, number, settings, terminal, serial);
  if (!opened) {
    terminal.report(opened.problem());
    return exit_failed;
  }
  const FamilyFound found = find_family(choice, link, number, serial.clock());
  if (!found.problem.empty()) {
    link.close();
    terminal.report(found.problem);
    return exit_failed;
  }
  Confirmer confirmer(*link.port(), commands::ExpectedReport{}, found.family, "", link.line(),
                      serial.clock());
  commands::RadioStatus status;
  const Confirmation result = confirmer.read_status(status);
  link.close();
  if (!result.confirmed) {
    terminal.report(serial::at_port(link.where(), "cannot read the status: " + result.problem));
    return exit_not_confirmed;
  }
  terminal.write(commands::status_lines(status, found.family));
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

// The exit status of a run that ends before its text goes out; nothing
// while the run goes on.
using Ended = std::optional<int>;

// One run that sends a command, in the order it goes.
class Run {
 public:
  Run(const std::vector<std::string_view>& words, console::Terminal& terminal,
      serial::SerialService& serial, const Settings& settings)
      : words_(words),
        terminal_(terminal),
        serial_(serial),
        settings_(settings),
        warnings_(terminal, settings.strict.on),
        reader_(terminal),
        prompts_(terminal, reader_),
        link_(serial) {}

  // The port and the command number from the command line's first two
  // words, before anything is opened or asked.
  Ended read_command_line();

  // The port asked for when no word gave it, and opened; the command from
  // the menu when no word gave it; the text built from the words and the
  // prompts.
  Ended obtain_text();

  // The text sent, and confirmed when ZORVIK_CONFIRM asks for it: the run's
  // exit status.
  int send_and_confirm();

 private:
  bool menu_shown() const { return words_.size() < words_before_values; }
  bool operator_asked() const;
  void open_port();
  Ended build();
  Ended warn_unused_words();

  const std::vector<std::string_view>& words_;
  console::Terminal& terminal_;
  serial::SerialService& serial_;
  const Settings& settings_;
  Warnings warnings_;
  console::TokenReader reader_;
  console::Prompts prompts_;
  serial::SerialLink link_;
  RunState state_;
  commands::Family family_ = commands::Family::ts440;  // ZORVIK_COMn_RADIO's
  std::string identity_;      // the radio's answer to "ID;" that chose family_, under "auto"
  std::string port_problem_;  // why the port cannot be used; empty when it can
};

Ended Run::read_command_line() {
  for (std::size_t i = 0; i < words_.size() && i < words_before_values; ++i) {
    const bool is_port = i == 0;
    const numbers::IntegerReading reading = numbers::read_integer(words_[i]);
    // A 16-bit field would keep only the low bits: 65539 would be command 3,
    // and key the transmitter.
    if (!numbers::fits_16_bits(reading.value)) {
      const std::string port_range = "1 to " + std::to_string(highest_port);
      terminal_.report(is_port ? commands::not_a_number_line("port", reading.text, port_range)
                               : command_refusal(reading.text));
      return is_port ? exit_failed : exit_no_such_command;
    }
    (is_port ? state_.port : state_.command) = static_cast<std::int16_t>(reading.value);
    if (!warnings_.warn(leftover_warning(words_[i], reading))) {
      return refused(terminal_, strict_refusal);
    }
  }
  return std::nullopt;
}

// Whether the operator is asked for anything: at the menu, when the command
// line gives no command, or at a prompt, when it gives fewer words than the
// command uses.
bool Run::operator_asked() const {
  if (menu_shown()) return true;
  return commands::is_command_number(state_.command) && words_.size() < words_of(state_.command);
}

void Run::open_port() {
  const serial::Result<> opened = open_link(link_, state_.port, settings_, terminal_, serial_);
  port_problem_ = opened.problem();
  if (!opened) terminal_.report(port_problem_);
}

Ended Run::obtain_text() {
  if (words_.empty()) {
    switch (prompts_.ask_port(state_.port)) {
      case commands::Reply::ended:
        return input_ended(terminal_);
      case commands::Reply::refused:
        return refused(terminal_, prompts_.refusal());
      case commands::Reply::given:
      case commands::Reply::unreadable:
        break;
    }
  }
  const RadioChoice choice = radio_choice(state_.port, settings_);
  if (!choice.refusal.empty()) return refused(terminal_, choice.refusal);
  // The port is set up before the menu, as soon as it is known.
  open_port();
  // "auto": the radio is asked which it is while the port is held.
  const FamilyFound found = find_family(choice, link_, state_.port, serial_.clock());
  if (!found.problem.empty()) {
    link_.close();
    return refused(terminal_, found.problem);
  }
  family_ = found.family;
  identity_ = found.identity;
  if (!warnings_.warn(found.warning)) {
    link_.close();
    return refused(terminal_, strict_refusal);
  }
  // While the operator is asked, other runs may use the port: an operator
  // at the menu or a prompt must not keep a script's command off the radio.
  // It is held again for the command alone, on its way and while it is
  // confirmed.
  if (operator_asked()) link_.let_go();
  // The menu clears the screen, and with it the report just made: the menu
  // makes it again below the clear.
  console::Menu menu(terminal_, reader_);
  if (menu_shown() && !menu.show_menu(state_.command, port_problem_)) {
    return input_ended(terminal_);
  }
  if (!commands::is_command_number(state_.command)) {
    // Only a command word can be outside the table: the menu takes none.
    terminal_.report(command_refusal(numbers::read_integer(words_[1]).text));
    return exit_no_such_command;
  }
  if (const Ended ended = build()) return ended;
  return warn_unused_words();
}

Ended Run::build() {
  CommandLineOrPrompts parameters(words_, prompts_, warnings_);
  switch (commands::build_command(state_.command, state_, parameters, family_)) {
    case commands::BuildResult::built:
      return std::nullopt;
    case commands::BuildResult::not_on_radio:
      return refused(terminal_, commands::not_on_radio_line(state_.command, family_, state_.tuner));
    case commands::BuildResult::channel_out_of_range:
      return refused(terminal_,
                     commands::not_a_number_line("channel", std::to_string(state_.channel),
                                                 commands::field_channel_range));
    case commands::BuildResult::input_ended:
      return input_ended(terminal_);
    case commands::BuildResult::value_refused:
      return refused(terminal_, parameters.refusal());
    case commands::BuildResult::frequency_unreadable:
      return refused(terminal_,
                     !parameters.frequency_from_word()
                         ? std::string("that is not a frequency; nothing sent to the radio")
                         : "frequency \"" + state_.frequency_entry +
                               "\" is not a number; nothing sent to the radio");
    case commands::BuildResult::channel_unreadable:
      return refused(terminal_, "that is not a channel number; nothing sent to the radio");
    case commands::BuildResult::frequency_out_of_range:
      return refused(terminal_, "frequency " + state_.frequency_entry +
                                    " kHz does not fit the radio's eleven-digit field; nothing "
                                    "sent to the radio");
  }
  return std::nullopt;
}

// Words after those the command uses are never read: a script that gave
// one meant something by it, so it is told. When there are any, the command
// line gave every word the command uses, so nothing was asked.
Ended Run::warn_unused_words() {
  const std::size_t used = words_of(state_.command);
  if (words_.size() <= used) return std::nullopt;
  const std::vector<std::string_view> unused(words_.begin() + static_cast<std::ptrdiff_t>(used),
                                             words_.end());
  if (!warnings_.warn(unused_words_warning(state_.command, used - words_before_values, unused))) {
    return refused(terminal_, strict_refusal);
  }
  return std::nullopt;
}

int Run::send_and_confirm() {
  // Waited for, when another run has the port now, before the lead is
  // shown; with nothing held yet, a signal meanwhile ends the run at once.
  if (const serial::Result<> back = link_.take_back(); !back) {
    port_problem_ = back.problem();
    terminal_.report(port_problem_);
  }

  serial::Delivery delivery = serial::Delivery::cut;
  bool confirmed = true;
  {
    // From the lead to the closed port nothing may end the run; a signal
    // that came meanwhile takes effect when the hold ends.
    SignalHold hold;
    // Asked for, and on a port that can be used: the radio is asked on it,
    // before the port is closed, whether it did what the text asked.
    std::optional<Confirmer> confirmer;
    if (settings_.confirm.on && link_.port() != nullptr) {
      confirmer.emplace(*link_.port(), state_.report, family_, state_.text, link_.line(),
                        serial_.clock());
      confirmer->stop_when([&hold] { return hold.signal_waiting(); });
      // A radio of another family would be judged by texts and answers
      // not its own: nothing is sent to it.
      if (!confirmer->before_text(identity_)) {
        link_.close();
        terminal_.report(other_family_line(state_.port, confirmer->identity(), family_));
        return exit_failed;
      }
    }
    Echo echo(terminal_);
    echo.begin();
    std::string taken;
    link_.send_text(state_.text, echo, confirmer ? &taken : nullptr);
    delivery = link_.delivery();
    std::string not_confirmed;
    if (delivery == serial::Delivery::whole && confirmer) {
      const Confirmation confirmation = confirmer->after_text(taken);
      confirmed = confirmation.confirmed;
      if (!confirmed) not_confirmed = "not confirmed: " + confirmation.problem;
    }
    // A text that reached the host's end of a connection may yet not reach
    // the radio: the port says so here. A confirmed one has arrived.
    if (delivery != serial::Delivery::cut) delivery = link_.finish(confirmer && confirmed);
    // One line for the outcome: a text found cut says why; one that left
    // whole and was not confirmed says that, and whatever the port found
    // after it (its arrival not known) follows from it.
    if (delivery != serial::Delivery::cut && !not_confirmed.empty()) {
      terminal_.report(serial::at_port(link_.where(), not_confirmed));
    } else if (delivery != serial::Delivery::whole && !link_.failure().empty()) {
      terminal_.report(serial::at_port(link_.where(), link_.failure_report()));
    }
    link_.close();
    echo.finish();
    // Said again after the echo's error lines, so that the reason is the
    // last thing on the screen the menu cleared.
    if (menu_shown() && !port_problem_.empty()) terminal_.report(port_problem_);
  }
  // The radio did not get the whole text: 1. Whether it did cannot be
  // known, or it did and was not confirmed: 3.
  switch (delivery) {
    case serial::Delivery::cut:
      return exit_failed;
    case serial::Delivery::unknown:
      return exit_not_confirmed;
    case serial::Delivery::whole:
      break;
  }
  return confirmed ? exit_sent : exit_not_confirmed;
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
  if (!settings.trace.refusal.empty()) return refused(terminal, settings.trace.refusal);
  if (words.size() == 2 && words[0] == "--status") {
    return report_status(words[1], terminal, serial, settings);
  }
  if (!settings.confirm.refusal.empty()) return refused(terminal, settings.confirm.refusal);

  Run one(words, terminal, serial, settings);
  if (const Ended ended = one.read_command_line()) return *ended;
  if (const Ended ended = one.obtain_text()) return *ended;
  return one.send_and_confirm();
}

}  // namespace zorvik::run
