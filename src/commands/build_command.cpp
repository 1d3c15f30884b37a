/*
 * Turns a command number and a radio family into the text to send and the report to expect after
 * it. build_command looks the command up in the table and hands it to dispatch, which copies a
 * fixed text as it stands or calls the builder for a command that needs values from the run. The
 * mode builder takes its value from the parameters first and only then fills the table's pattern.
 * Text and report gather in the one CommandValues, and both are emptied again when the result is
 * anything but built.
 */
#include "commands/build_command.h"

#include <string>

#include "commands/command_table.h"
#include "commands/frequency_field.h"
#include "commands/memory_channel.h"

namespace zorvik::commands {

BuildResult take_mode(CommandValues& values, Parameters& parameters, int position) {
  switch (parameters.mode(values, position)) {
    case Reply::ended:
      return BuildResult::input_ended;
    case Reply::refused:
      return BuildResult::value_refused;
    // An unreadable reply counts as built just as a given one does: the command goes on with the
    // mode that values holds after the call.
    case Reply::unreadable:
    case Reply::given:
      break;
  }
  return BuildResult::built;
}

namespace {

// `value` in `width` digits, zeros before it.
std::string digits(int value, std::size_t width) {
  std::string text = std::to_string(value);
  // The check keeps the unsigned subtraction from wrapping on a longer number, which stays whole:
  // 7 in 3 digits is 007, 1234 stays 1234.
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The mode as the family writes it: from 10 up a letter where it writes
// modes so ('A' for 10: kenwood.c 2552-2559), else in decimal as given.
std::string mode_field(int mode, Family family) {
  // With letter modes 12 gives C and 35 gives Z; 36 has no letter left and is written as 36.
  if (facts(family).letter_modes && mode >= 10 && mode <= 35) {
    return std::string(1, static_cast<char>('A' + mode - 10));
  }
  return std::to_string(mode);
}

// Command 8.
BuildResult build_mode_setting(CommandValues& values, Parameters& parameters,
                               const FamilyText& entry, Family family) {
  if (const BuildResult result = take_mode(values, parameters, 3); result != BuildResult::built) {
    return result;
  }
  values.text = fill_pattern(entry.text, values, family);
  values.report = entry.report;
  // The mode is known only now, so the table entry names just the query and the expected value is
  // added here.
  if (values.report.query == Query::status || values.report.query == Query::mode) {
    values.report.expected.mode = values.mode;
  }
  return BuildResult::built;
}

BuildResult dispatch(const Command& command, CommandValues& values, Parameters& parameters,
                     Family family) {
  const FamilyText& entry = command.on(family);
  switch (command.builder) {
    case Builder::fixed:
      values.text = std::string(entry.text);
      values.report = entry.report;
      return BuildResult::built;
    case Builder::vfo_a_frequency:
    case Builder::vfo_b_frequency:
      return build_frequency_command(values, parameters, entry, family);
    case Builder::mode_setting:
      return build_mode_setting(values, parameters, entry, family);
    case Builder::memory_write:
      return build_memory_write(values, parameters, entry, family);
    case Builder::memory_select:
      return build_memory_select(values, parameters, entry, family);
  }
  return BuildResult::built;
}

}  // namespace

std::string fill_pattern(std::string_view pattern, const CommandValues& values, Family family) {
  std::string text;
  // Each round copies the plain part up to a brace, then the value named in it: ;MD{mode}; with
  // mode 3 grows as ;MD, then 3, then the last semicolon. An unknown name adds nothing. Each
  // opening brace must have its closing one, because the next round starts right after it.
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string_view::npos) {
      text += pattern.substr(at);
      break;
    }
    text += pattern.substr(at, open - at);
    const std::size_t close = pattern.find('}', open);
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    if (name == "hz") {
      text += hz_field(values);
    } else if (name == "mode") {
      text += mode_field(values.mode, family);
    } else if (name == "ch") {
      // A channel below 10 (negative ones too) after a "0": 9 as 09, -1 as 0-1.
      text += (values.channel < 10 ? "0" : "") + std::to_string(values.channel);
    } else if (name == "ch2") {
      text += digits(values.channel, 2);
    } else if (name == "ch3") {
      text += digits(values.channel, 3);
    }
    at = close + 1;
  }
  return text;
}

std::string not_on_radio_line(int command, Family family, bool tuner) {
  const FamilyFacts& f = facts(family);
  const std::string radio =
      "the " + std::string(f.title) + " family (" + std::string(f.radios) + ") has no ";
  const std::string_view label = command_table[static_cast<std::size_t>(command)].label();
  // The label here is that of the table's last row, the tuner's, whatever command is.
  if (tuner) {
    return radio + "tuner command (" + std::string(command_table[highest_command].label()) +
           "), which a negative frequency asks for; nothing sent to the radio";
  }
  return radio + std::string(label) + " command; nothing sent to the radio";
}

BuildResult build_command(int command, CommandValues& values, Parameters& parameters,
                          Family family) {
  const Command& entry = command_table[static_cast<std::size_t>(command)];
  const BuildResult result = entry.on(family).available()
                                 ? dispatch(entry, values, parameters, family)
                                 : BuildResult::not_on_radio;
  if (result != BuildResult::built) {
    values.text.clear();
    values.report = {};
  }
  return result;
}

}  // namespace zorvik::commands
