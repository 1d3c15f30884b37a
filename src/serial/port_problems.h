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

// A connection to a serial server that closed before the text went on it;
// the network port says after how many of its characters (none).
inline constexpr std::string_view connection_closed_reason = "the connection closed";

// A connection that was reset once the text had gone on it: the server
// closed it with bytes unread, or never read them.
inline constexpr std::string_view connection_reset_reason =
    "the connection was reset before the server showed it had the text";

// A connection that the server closed in order once it had read the text.
inline constexpr std::string_view closed_after_text_reason =
    "the connection closed once the server had read the text";

// A server that sends more than any radio does (most_received_bytes):
// before anything was sent to it, and once something was.
inline constexpr std::string_view flooding_reason = "the server is sending data before being asked";
inline constexpr std::string_view flooding_after_reason =
    "the server sent more than any radio does (over 64 KiB)";

}  // namespace zorvik::serial
