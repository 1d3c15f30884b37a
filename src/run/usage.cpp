/*
 * Answers a request for help or for the version by writing text to the terminal, without using a
 * port or reading input. answer_question accepts exactly one word and joins the help from two
 * fixed pieces, with the host's device pattern between them and a list of radio families at the
 * end. That list is built from the command table at each call and so follows it, while the fixed
 * pieces have to be kept in step by hand with what the program does.
 */
#include "run/usage.h"

#include <string>

#include "commands/command_table.h"
#include "commands/radio_family.h"
#include "serial/resolve_port.h"

namespace zorvik::run {

namespace {

// The summary, around the host's name for a port's device.
constexpr std::string_view usage_before_device =
    "Usage: zorvik [port [command [param1 [param2 [param3]]]]]\n"
    "       zorvik --help | -h | --version\n"
    "       zorvik --status n            print the radio's status on COM n\n"
    "\n"
    "Sends one command to a Kenwood-protocol transceiver on COM port n, at\n"
    "4800 baud 8N1 unless ZORVIK_COMn_LINE says otherwise (9600, 4800,8N2).\n"
    "Words left out are asked for: the port, then the command from the menu,\n"
    "then the command's values.\n"
    "\n"
    "  zorvik 1 5 14111.510         VFO A to 14111.510 kHz (negative: tune too)\n"
    "  zorvik 1 7 7050              VFO B to 7050 kHz\n"
    "  zorvik 1 8 2                 mode 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK\n"
    "  zorvik 1 13 9 14111.510 1    write memory channel 9: frequency, mode\n"
    "  zorvik 1 26 9                select memory channel 9\n"
    "\n"
    "Any port number n from 1 up works (the port prompt offers 1-4): COM n is\n"
    "the device named in ZORVIK_COMn, else ";
// Begins with the full stop that ends the sentence left open at "else ", so the device pattern
// must fit on that line. Ends with a colon because family_lines follows directly.
constexpr std::string_view usage_after_device =
    ".\n"
    "A networked port (ser2net) is socket://HOST:PORT or rfc2217://HOST:PORT;\n"
    "a radio that Hamlib's rigctld holds is rigctld://HOST:PORT.\n"
    "Prints \"Command sent to radio = \" and the text, with no line break.\n"
    "With ZORVIK_CONFIRM=1 it then asks the radio whether it did what was sent;\n"
    "ZORVIK_TRACE=1 writes every byte sent and received to standard error.\n"
    "With ZORVIK_STRICT=1 every warning is a refusal: use it in scripts.\n"
    "Exit status: 0 sent; 1 failed (a character not sent, the port unusable,\n"
    "input ended, a value unusable or refused); 2 no command of that number;\n"
    "3 sent, but not confirmed (ZORVIK_CONFIRM=1) or not known to have reached\n"
    "the radio (a network port), or no status read (--status).\n"
    "The command numbers are listed in zorvik(1).\n"
    "\n"
    "ZORVIK_COMn_RADIO names the radio family on COM n (unset: ts440), whose\n"
    "texts are sent and whose answers are read; a command it lacks sends nothing:\n";

// One line per family: its name, its radios, the commands it lacks.
std::string family_lines() {
  std::string lines;
  for (const commands::FamilyFacts& f : commands::families) {
    std::string line = "  " + std::string(f.name);
    // Two spaces and the name are padded to 10 columns, where the radios and "lacks" start; resize
    // would also cut a name longer than 8 characters.
    line.resize(10, ' ');
    line += std::string(f.radios);
    std::string lacking;
    for (int number = commands::lowest_command; number <= commands::highest_command; ++number) {
      // The command number is itself the index into the table, so the table's order must match the
      // numbers.
      if (commands::command_table[static_cast<std::size_t>(number)].on(f.family).available()) {
        continue;
      }
      lacking += (lacking.empty() ? "" : " ") + std::to_string(number);
    }
    lines += line + "\n";
    // A family that lacks nothing gets no second line.
    if (!lacking.empty()) lines += "          lacks " + lacking + "\n";
  }
  // The semicolon belongs to the query "ID;", not to the sentence.
  return lines + "  auto    chosen by the radio's answer to ID;\n";
}

}  // namespace

bool answer_question(const std::vector<std::string_view>& words, console::Terminal& terminal) {
  // An empty command line ends here too, so words[0] exists below.
  if (words.size() != 1) return false;
  if (words[0] == "--help" || words[0] == "-h") {
    terminal.write(std::string(usage_before_device) +
                   std::string(serial::default_device_pattern()) + std::string(usage_after_device) +
                   family_lines());
    return true;
  }
  if (words[0] == "--version") {
    terminal.write("ZORVIK " + std::string(program_version) + "\n");
    return true;
  }
  return false;
}

}  // namespace zorvik::run
