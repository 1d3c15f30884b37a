/*
 * Speaks the client side of Telnet with COM port control: settings and data become escaped bytes,
 * and incoming bytes are split into serial data, option replies and a report of the server's line.
 * A Session begins with start(), whose offers go to the server, and receive() is then fed whatever
 * arrives. It passes option verbs to negotiate(), which tracks the state of both sides, and
 * finished subnegotiations to subnegotiation_done(), which fills the report. report_mismatch()
 * compares such a report with the settings that line_setup() asked for.
 */
#include "serial/telnet.h"

#include "serial/bounds.h"

namespace zorvik::serial::telnet {

namespace {

constexpr char byte_char(std::uint8_t byte) { return static_cast<char>(byte); }

std::uint8_t parity_code(Parity parity) {
  switch (parity) {
    case Parity::odd:
      return parity_odd;
    case Parity::even:
      return parity_even;
    case Parity::none:
      break;
  }
  return parity_none;
}

// A code outside the three known ones comes from the server, so it is shown as its number rather
// than dropped.
std::string parity_name(std::uint8_t code) {
  switch (code) {
    case parity_none:
      return "no parity";
    case parity_odd:
      return "odd parity";
    case parity_even:
      return "even parity";
    default:
      return "parity " + std::to_string(code);
  }
}

// Says which options this side may switch on when the server asks. COM port control is agreed to
// only if start() was told to use it.
bool accept_ours(std::uint8_t option, bool com_port) {
  return option == binary || option == suppress_go_ahead || (option == com_port_option && com_port);
}

// COM port control is missing here because this side alone offers it: a server proposing it for
// itself is refused.
bool accept_theirs(std::uint8_t option) { return option == binary || option == suppress_go_ahead; }

void append_command(std::string& to, std::uint8_t verb, std::uint8_t option) {
  to += byte_char(iac);
  to += byte_char(verb);
  to += byte_char(option);
}

}  // namespace

// Makes bytes fit to travel as Telnet data. An IAC byte is doubled so that it is not read as the
// start of a command, and outside binary mode a CR gets a NUL after it. "A", CR, "B" thus becomes
// four bytes, with the NUL before "B".
std::string escape_data(std::string_view bytes, bool binary_mode) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char c : bytes) {
    escaped += c;
    if (static_cast<std::uint8_t>(c) == iac) escaped += c;
    if (c == '\r' && !binary_mode) escaped += '\0';
  }
  return escaped;
}

std::string com_port_command(std::uint8_t command, std::string_view value) {
  std::string text;
  text += byte_char(iac);
  text += byte_char(sb);
  text += byte_char(com_port_option);
  text += byte_char(command);
  // The value is escaped too: a raw IAC byte inside it would be taken for the end of the
  // subnegotiation.
  text += escape_data(value);
  text += byte_char(iac);
  text += byte_char(se);
  return text;
}

bool has_command(std::string_view bytes) {
  // Comparing i + 1 with the size keeps an empty view from wrapping round, and leaves an IAC in
  // last place uncounted, since its verb is not there to judge.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    const auto verb = static_cast<std::uint8_t>(bytes[i + 1]);
    // The range test relies on WILL, WONT, DO and DONT having consecutive codes in Telnet.
    if (static_cast<std::uint8_t>(bytes[i]) == iac &&
        (verb == sb || (verb >= will && verb <= dont))) {
      return true;
    }
  }
  return false;
}

namespace {

std::string control(std::uint8_t value) {
  return com_port_command(set_control, std::string(1, byte_char(value)));
}

}  // namespace

std::string line_setup(const LineSettings& line) {
  const auto speed = static_cast<std::uint32_t>(line.speed);
  // The speed goes out as four bytes, highest first: 4800 is 0x000012C0, sent as 00 00 12 C0.
  // subnegotiation_done() puts them together in the same order.
  const std::string speed_bytes = {byte_char(static_cast<std::uint8_t>(speed >> 24)),
                                   byte_char(static_cast<std::uint8_t>(speed >> 16)),
                                   byte_char(static_cast<std::uint8_t>(speed >> 8)),
                                   byte_char(static_cast<std::uint8_t>(speed))};
  return com_port_command(set_baudrate, speed_bytes) +
         com_port_command(set_datasize,
                          std::string(1, byte_char(static_cast<std::uint8_t>(line.data_bits)))) +
         com_port_command(set_parity, std::string(1, byte_char(parity_code(line.parity)))) +
         com_port_command(set_stopsize,
                          std::string(1, byte_char(static_cast<std::uint8_t>(line.stop_bits)))) +
         control(line.rtscts ? control_hardware_flow_control : control_no_flow_control) +
         (line.dtr == ModemLine::keep
              ? std::string()
              : control(line.dtr == ModemLine::on ? control_dtr_on : control_dtr_off)) +
         (line.rts == ModemLine::keep
              ? std::string()
              : control(line.rts == ModemLine::on ? control_rts_on : control_rts_off));
}

bool acknowledged(const LineReport& report, const LineSettings& /*line*/) {
  // DTR and RTS are not waited for: a server whose device has no modem
  // lines (ser2net on a pseudo-terminal) never acknowledges them, as a
  // local device without them is used as it is.
  return report.complete();
}

// Returns the first difference found, in the order speed, data bits, parity, stop bits, flow
// control, DTR, RTS. A value the server has not reported is no mismatch, so an empty report
// passes; whether enough has been reported is for acknowledged() to say.
Result<> report_mismatch(const LineReport& report, const LineSettings& line) {
  if (report.speed && *report.speed != static_cast<std::uint32_t>(line.speed)) {
    return Failure{"the server set " + std::to_string(*report.speed) + " baud, not " +
                   std::to_string(line.speed)};
  }
  if (report.data_bits && *report.data_bits != line.data_bits) {
    return Failure{"the server set " + std::to_string(*report.data_bits) + " data bits, not " +
                   std::to_string(line.data_bits)};
  }
  if (report.parity && *report.parity != parity_code(line.parity)) {
    return Failure{"the server set " + parity_name(*report.parity) + ", not " +
                   parity_name(parity_code(line.parity))};
  }
  if (report.stop_bits && *report.stop_bits != line.stop_bits) {
    return Failure{"the server set stop size " + std::to_string(*report.stop_bits) + ", not " +
                   std::to_string(line.stop_bits)};
  }
  const std::uint8_t flow = line.rtscts ? control_hardware_flow_control : control_no_flow_control;
  if (report.control && *report.control != flow) {
    return Failure{"the server set flow control " + std::to_string(*report.control) + ", not " +
                   (line.rtscts ? "hardware (rtscts)" : "none")};
  }
  // With keep nothing was asked for, so whatever the server reports about DTR is accepted; RTS
  // below follows the same rule.
  if (line.dtr != ModemLine::keep && report.dtr &&
      *report.dtr != (line.dtr == ModemLine::on ? control_dtr_on : control_dtr_off)) {
    return Failure{std::string("the server did not set DTR ") +
                   (line.dtr == ModemLine::on ? "on" : "off")};
  }
  if (line.rts != ModemLine::keep && report.rts &&
      *report.rts != (line.rts == ModemLine::on ? control_rts_on : control_rts_off)) {
    return Failure{std::string("the server did not set RTS ") +
                   (line.rts == ModemLine::on ? "on" : "off")};
  }
  return Done{};
}

std::string Session::start(bool com_port) {
  com_port_ = com_port;
  std::string offers;
  const auto offer = [&](std::uint8_t option) {
    // Marked as asked before the offer is sent, so that negotiate() takes the server's DO for an
    // answer and sends nothing back.
    ours_[option] = State::want_yes;
    append_command(offers, will, option);
  };
  const auto ask = [&](std::uint8_t option) {
    theirs_[option] = State::want_yes;
    append_command(offers, do_, option);
  };
  offer(binary);
  ask(binary);
  offer(suppress_go_ahead);
  ask(suppress_go_ahead);
  if (com_port) offer(com_port_option);
  return offers;
}

// Handles one option verb from the server. DO and DONT concern our side of the option, WILL and
// WONT the server's, and each side has its own state. A reply is added only when the server opens
// the matter or switches off something that was on; an answer to our own offer just settles the
// state. For example, DO for an unknown option in state no gets WONT and stays no, while DO after
// our WILL moves want_yes to yes in silence.
void Session::negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
  const bool about_ours = verb == do_ || verb == dont;
  State& state = about_ours ? ours_[option] : theirs_[option];
  const bool enable = verb == do_ || verb == will;
  const std::uint8_t agree = about_ours ? will : do_;
  const std::uint8_t refuse = about_ours ? wont : dont;
  if (enable) {
    switch (state) {
      case State::no:
        if (about_ours ? accept_ours(option, com_port_) : accept_theirs(option)) {
          state = State::yes;
          append_command(reply, agree, option);
        } else {
          append_command(reply, refuse, option);
        }
        break;
      case State::yes:
        break;  // already so: answering again could start a loop
      case State::want_no:
        state = State::no;  // our "no" was answered with "yes": it stays off
        break;
      case State::want_yes:
        state = State::yes;
        break;
    }
  } else {
    switch (state) {
      case State::no:
        break;
      case State::yes:
        state = State::no;
        // Switching off is always agreed to, and confirmed once: a repeated DONT or WONT finds the
        // state at no and gets no reply.
        append_command(reply, refuse, option);
        break;
      case State::want_no:
      case State::want_yes:
        // Here the refusal is itself the answer to our request, so replying to it would be one
        // message too many.
        state = State::no;
        break;
    }
  }
}

void Session::subnegotiation_done() {
  // The collected bytes are the option, the command, then the value. Anything shorter, or about
  // another option, leaves the report as it was.
  if (sub_.size() < 2 || static_cast<std::uint8_t>(sub_[0]) != com_port_option) return;
  const auto command = static_cast<std::uint8_t>(sub_[1]);
  const std::string_view value = std::string_view(sub_).substr(2);
  if (value.empty()) return;
  const auto first = static_cast<std::uint8_t>(value[0]);
  switch (command) {
    case server_offset + set_baudrate:
      // A speed of any other length is ignored rather than misread. From 00 00 12 C0 the loop
      // builds 0, 0, 0x12 and then 0x12C0, which is 4800.
      if (value.size() == 4) {
        std::uint32_t speed = 0;
        for (const char c : value) speed = (speed << 8) | static_cast<std::uint8_t>(c);
        report_.speed = speed;
      }
      break;
    case server_offset + set_datasize:
      report_.data_bits = first;
      break;
    case server_offset + set_parity:
      report_.parity = first;
      break;
    case server_offset + set_stopsize:
      report_.stop_bits = first;
      break;
    case server_offset + set_control:
      // One command sets the flow control, DTR or RTS, each acknowledged
      // with its own value; the others (asking for a state, inbound flow
      // control, BREAK) are not sent.
      if (first == control_dtr_on || first == control_dtr_off) {
        report_.dtr = first;
      } else if (first == control_rts_on || first == control_rts_off) {
        report_.rts = first;
      } else {
        report_.control = first;
      }
      break;
    default:
      break;  // line and modem state notices, signatures: not needed here
  }
}

// Reads the stream one byte at a time. The parser's place, the pending verb and the collected
// subnegotiation are members, so a command cut in two between calls is picked up where it stopped.
// Data and replies are appended, keeping what the caller's strings already hold.
void Session::receive(std::string_view bytes, std::string& data, std::string& reply) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    switch (parse_) {
      case Parse::data:
        if (byte == iac) {
          parse_ = Parse::command;
        } else {
          data += bytes[i];
          // Outside binary, a CR is sent as CR NUL, and the NUL is no data.
          if (byte == '\r' && theirs_[binary] != State::yes) parse_ = Parse::after_cr;
        }
        break;
      case Parse::after_cr:
        parse_ = Parse::data;
        // Skips the step forward at the foot of the loop. After CR LF the LF is kept as data, and
        // after CR IAC the IAC still starts a command.
        if (byte != 0) continue;  // the byte is read afresh as data
        break;
      case Parse::command:
        parse_ = Parse::data;
        if (byte == iac) {
          data += bytes[i];  // an escaped 0xFF
        } else if (byte == will || byte == wont || byte == do_ || byte == dont) {
          verb_ = byte;
          parse_ = Parse::option;
        } else if (byte == sb) {
          sub_.clear();
          parse_ = Parse::subnegotiation;
        }
        // Anything else (NOP, GA, a data mark, an interrupt) has no meaning
        // on a serial line and is dropped.
        break;
      case Parse::option:
        negotiate(verb_, byte, reply);
        parse_ = Parse::data;
        break;
      case Parse::subnegotiation:
        if (byte == iac) {
          parse_ = Parse::subnegotiation_iac;
        } else if (sub_.size() < longest_subnegotiation) {
          sub_ += bytes[i];
        }
        break;
      case Parse::subnegotiation_iac:
        if (byte == iac) {
          if (sub_.size() < longest_subnegotiation) sub_ += bytes[i];
          parse_ = Parse::subnegotiation;
        } else {
          subnegotiation_done();
          parse_ = Parse::data;
          // IAC SE ends it; any other command ends it too, and is then
          // read as that command.
          if (byte != se) {
            parse_ = Parse::command;
            // Staying on this byte lets the command state see it: for IAC WILL the verb is
            // recorded and the next byte is taken as its option, instead of leaking into the data.
            continue;
          }
        }
        break;
    }
    ++i;
  }
}

}  // namespace zorvik::serial::telnet
