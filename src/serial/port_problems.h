#pragma once
// The words for what keeps a port from being used, each written once. A
// report puts the port's name before them ("COM1 (/dev/ttyUSB0): busy:
// another program is using the port"); at_port does that, for every report.

#include <string>
#include <string_view>

namespace zorvik::serial {

// Another program holds the port; `reason`, when given, is the system's
// word for it and follows in brackets.
std::string busy(std::string_view reason = {});

std::string cannot_open(std::string_view reason);
std::string cannot_create(std::string_view reason);
std::string cannot_connect(std::string_view reason);

// The remote line could not be set up as asked.
std::string cannot_set_up(std::string_view reason);

// "COM1 (/dev/ttyUSB0): " and `problem`, for the port `where` names
// (ResolvedPort::where).
std::string at_port(std::string_view where, std::string_view problem);

// A terminal that has hung up, an adapter unplugged, a server that closed.
inline constexpr std::string_view hung_up_reason = "the line hung up";

// Why output with hardware flow control did not go: the radio holds CTS
// low (where the host can tell).
inline constexpr std::string_view cts_low_reason =
    "the radio is not ready to receive (CTS is low): check the handshake wiring, or leave rtscts "
    "out";

// A connection to a serial server that closed, or was reset, before the
// server had shown it took all of the text; the network port says after
// how many of its characters.
inline constexpr std::string_view connection_closed_reason = "the connection closed";

// A server that sends more than any radio does (most_received_bytes).
inline constexpr std::string_view flooding_reason = "the server is sending data before being asked";

}  // namespace zorvik::serial
