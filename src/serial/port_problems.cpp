/*
 * Builds port problem texts as owned strings, a fixed opening followed by the caller's reason;
 * at_port prefixes a finished one.
 */
#include "serial/port_problems.h"

namespace zorvik::serial {

namespace {
std::string joined(std::string_view head, std::string_view reason) {
  std::string text(head);
  text += reason;
  return text;
}
}  // namespace

constexpr std::string_view busy_text = "busy: another program is using the port";

std::string busy(std::string_view reason) {
  std::string text(busy_text);
  // An empty reason leaves no empty brackets; "locked" adds " (locked)".
  if (!reason.empty()) text += joined(" (", reason) + ")";
  return text;
}

std::string cannot_open(std::string_view reason) { return joined("cannot open: ", reason); }

std::string cannot_create(std::string_view reason) { return joined("cannot create: ", reason); }

std::string cannot_connect(std::string_view reason) { return joined("cannot connect: ", reason); }

std::string cannot_set_up(std::string_view reason) {
  return joined("cannot set the line up: ", reason);
}

std::string at_port(std::string_view where, std::string_view problem) {
  // The temporary string lives until joined returns, so the view of it stays valid; "COM1" and
  // "busy" give "COM1: busy".
  return joined(std::string(where) + ": ", problem);
}

}  // namespace zorvik::serial
