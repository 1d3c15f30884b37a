#pragma once
// The client's side of a telnet connection to a networked serial port, with
// the COM-PORT-OPTION through which the line is set up. Pure byte work: the
// session is fed what the server sent and says what to send back; the
// caller owns the connection.
//
// Options: BINARY both ways (the radio's bytes pass as they are), SUPPRESS-
// GO-AHEAD both ways, and COM-PORT-OPTION on our side; every other option
// the server offers or asks for is refused. Negotiation follows the "Q
// method", so that no request is answered twice and no loop can start.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "serial/line_settings.h"
#include "serial/result.h"

namespace zorvik::serial::telnet {

// Telnet commands and the options used here.
inline constexpr std::uint8_t iac = 255;
inline constexpr std::uint8_t dont = 254;
inline constexpr std::uint8_t do_ = 253;
inline constexpr std::uint8_t wont = 252;
inline constexpr std::uint8_t will = 251;
inline constexpr std::uint8_t sb = 250;
inline constexpr std::uint8_t se = 240;

inline constexpr std::uint8_t binary = 0;
inline constexpr std::uint8_t echo = 1;
inline constexpr std::uint8_t suppress_go_ahead = 3;
inline constexpr std::uint8_t com_port_option = 44;

// COM-PORT-OPTION commands from client to server; the server acknowledges
// each with the same number plus 100 and the value it now uses.
inline constexpr std::uint8_t set_baudrate = 1;
inline constexpr std::uint8_t set_datasize = 2;
inline constexpr std::uint8_t set_parity = 3;
inline constexpr std::uint8_t set_stopsize = 4;
inline constexpr std::uint8_t set_control = 5;
inline constexpr std::uint8_t server_offset = 100;

inline constexpr std::uint8_t parity_none = 1;
inline constexpr std::uint8_t parity_odd = 2;
inline constexpr std::uint8_t parity_even = 3;
inline constexpr std::uint8_t control_no_flow_control = 1;
inline constexpr std::uint8_t control_hardware_flow_control = 3;
inline constexpr std::uint8_t control_dtr_on = 8;
inline constexpr std::uint8_t control_dtr_off = 9;
inline constexpr std::uint8_t control_rts_on = 11;
inline constexpr std::uint8_t control_rts_off = 12;

// Whether `bytes` hold a telnet command: IAC followed by a negotiation
// (WILL, WONT, DO, DONT) or the start of a subnegotiation.
bool has_command(std::string_view bytes);

// `bytes` as data in the telnet stream: every 0xFF doubled, and with
// `binary_mode` false a CR followed by NUL, as a telnet line wants.
std::string escape_data(std::string_view bytes, bool binary_mode = true);

// IAC SB COM-PORT-OPTION `command` `value` IAC SE, 0xFF in the value doubled.
std::string com_port_command(std::uint8_t command, std::string_view value);

// The commands that set the remote line to `line`, in the order the
// option's authors advise (speed, data size, parity, stop size, then
// control): flow control none or hardware, then DTR and RTS where the line
// says to raise or lower them (otherwise they are not touched).
std::string line_setup(const LineSettings& line);

// The values the server has acknowledged, as it reported them.
struct LineReport {
  std::optional<std::uint32_t> speed;
  std::optional<std::uint8_t> data_bits;
  std::optional<std::uint8_t> parity;
  std::optional<std::uint8_t> stop_bits;
  std::optional<std::uint8_t> control;  // the flow control
  std::optional<std::uint8_t> dtr;      // control_dtr_on or _off
  std::optional<std::uint8_t> rts;      // control_rts_on or _off

  bool complete() const { return speed && data_bits && parity && stop_bits && control; }
};

// Whether `report` has an acknowledgement for every setting that
// `line_setup(line)` sends and the server must answer: the framing and the
// flow control. DTR and RTS are checked when their answers come, never
// waited for.
bool acknowledged(const LineReport& report, const LineSettings& line);

// Whether `report` has every value `line_setup(line)` asked for, or what
// the server set instead ("the server set 9600 baud"); only meaningful once
// `acknowledged(report, line)`.
Result<> report_mismatch(const LineReport& report, const LineSettings& line);

class Session {
 public:
  // Where an option stands on one side of the connection.
  enum class State { no, yes, want_no, want_yes };

  // What to send first: the offers and requests for the options above,
  // with COM-PORT-OPTION only when `com_port` is true.
  std::string start(bool com_port);

  // Feeds bytes from the server. The line's data (telnet stripped) goes on
  // `data`, and what must be sent back in answer goes on `reply`.
  void receive(std::string_view bytes, std::string& data, std::string& reply);

  // Our side of `option` (whether we will do it) and the server's.
  State ours(std::uint8_t option) const { return ours_[option]; }
  State theirs(std::uint8_t option) const { return theirs_[option]; }

  // The COM-PORT-OPTION acknowledgements received so far.
  const LineReport& line_report() const { return report_; }

  // Whether data we send goes as binary (no CR NUL).
  bool sending_binary() const { return ours_[binary] == State::yes; }

 private:
  enum class Parse { data, command, option, subnegotiation, subnegotiation_iac, after_cr };

  void negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply);
  void subnegotiation_done();

  State ours_[256] = {};
  State theirs_[256] = {};
  Parse parse_ = Parse::data;
  std::uint8_t verb_ = 0;
  std::string sub_;  // the current subnegotiation's bytes after SB
  LineReport report_;
  bool com_port_ = false;
};

}  // namespace zorvik::serial::telnet
