/*
 * Turns a port's radio setting into a family, a wish to choose by identity, or a refusal, and
 * words the lines about a radio's ID answer. Nothing is sent or printed here: the caller gets a
 * choice or a line and acts on it. The lines that tell the user what to set take the variable's
 * name from `radio_variable`.
 */
#include "run/radio_setting.h"

#include "commands/radio_answer.h"
#include "numbers/characters.h"
#include "serial/resolve_port.h"

namespace zorvik::run {

std::string radio_variable(int port) { return serial::port_variable(port) + "_RADIO"; }

RadioChoice radio_choice(int port, const Settings& settings) {
  RadioChoice choice;
  const auto given = settings.radios.find(port);
  if (given == settings.radios.end()) return choice;
  // The names in any case: "TS590" is "ts590".
  std::string value = given->second;
  // Only the copy is lowered; the refusal below quotes `given->second` as the user typed it.
  for (char& c : value) c = numbers::ascii_lower(c);
  if (value == commands::automatic_family) {
    choice.automatic = true;
    return choice;
  }
  if (const auto family = commands::family_named(value)) {
    choice.family = *family;
    return choice;
  }
  // An empty value ends here too. `family` still holds its ts440 default, so a caller must look at
  // `refusal` before using it.
  choice.refusal = radio_variable(port) + "=" + given->second +
                   " is not a radio family: give one of " + std::string(commands::family_names()) +
                   "; nothing sent to the radio";
  return choice;
}

std::string unknown_identity_line(int port, const std::string& answer) {
  return "the radio answered \"" + commands::escaped(answer) + "\", an identity zorvik knows no " +
         "family for: set " + radio_variable(port) + " to one of " +
         std::string(commands::named_family_names()) + "; nothing sent to the radio";
}

std::string shared_identity_warning(int port, const std::string& answer, commands::Family family) {
  const std::string_view shared = commands::shared_identity(answer);
  if (shared.empty()) return "";
  return "warning: the radio answered \"" + commands::escaped(answer) +
         "\": " + std::string(shared) + "; taken as " + std::string(commands::facts(family).name) +
         " (set " + radio_variable(port) + " to choose)";
}

// The family found is not compared with `family`: call this only once they are known to differ.
// `title` is the name shown, `name` the value to set.
std::string other_family_line(int port, const std::string& answer, commands::Family family) {
  const auto found = commands::family_for_identity(answer);
  if (!found) return unknown_identity_line(port, answer);
  const commands::FamilyFacts& facts = commands::facts(*found);
  const std::string_view shared = commands::shared_identity(answer);
  return "the radio answered \"" + commands::escaped(answer) + "\": a " + std::string(facts.title) +
         (shared.empty() ? "" : " (" + std::string(shared) + ")") + ", not a radio of the " +
         std::string(commands::facts(family).title) + " family; set " + radio_variable(port) + "=" +
         std::string(facts.name) + "; nothing sent to the radio";
}

}  // namespace zorvik::run
