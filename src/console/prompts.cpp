#include "console/prompts.h"

namespace zorvik::console {

using Status = TokenReader::Status;

namespace {

// Reads a whole number for a prompt that repeats until `low` to `high` is
// given. A reply that is not a number is thrown away up to the end of its
// line, so the repeated prompt waits for new input. Returns the number read,
// or 0 when it was unreadable or out of range; `ended` when input ended.
std::int16_t read_in_range(TokenReader& reader, int low, int high, bool& ended) {
  const TokenReader::Integer reply = reader.read_integer();
  ended = false;
  switch (reply.status) {
    case Status::end_of_input:
      ended = true;
      return 0;
    case Status::not_a_number:
      ended = !reader.discard_line();
      return 0;
    case Status::value:
      break;
  }
  if (reply.value < low || reply.value > high) return 0;
  return static_cast<std::int16_t>(reply.value);
}

}  // namespace

bool Prompts::ask_port(std::int16_t& port) {
  port = 0;
  while (port < 1) {
    terminal_.clear();
    terminal_.write("Enter COM port # 1-4: ");
    bool ended = false;
    port = read_in_range(reader_, 1, 4, ended);
    if (ended) return false;
  }
  return true;
}

commands::Reply Prompts::ask_frequency(commands::CommandValues& values) {
  terminal_.write("Enter desired frequency in Khz i.e. 14111.510: ");
  const TokenReader::Decimal reply = reader_.read_decimal();
  switch (reply.status) {
    case Status::end_of_input:
      return commands::Reply::ended;
    case Status::not_a_number:
      return commands::Reply::unreadable;
    case Status::value:
      break;
  }
  values.frequency = reply.value;
  values.frequency_entry = reply.text;
  return commands::Reply::given;
}

commands::Reply Prompts::ask_channel(commands::CommandValues& values) {
  values.channel = -1;
  terminal_.write("Enter desired channel number 0-99: ");
  const TokenReader::Integer reply = reader_.read_integer();
  if (reply.status == Status::end_of_input) return commands::Reply::ended;
  if (reply.status == Status::value) values.channel = reply.low_16_bits;
  if (values.channel < 10) values.channel_prefix = "0";
  return reply.status == Status::value ? commands::Reply::given : commands::Reply::unreadable;
}

bool Prompts::ask_mode(commands::CommandValues& values) {
  terminal_.write("\n\n1- LSB\n2- USB\n3- CW\n4- FM\n5- AM\n6- FSK\n\n");
  values.mode = 0;
  while (values.mode < 1) {
    terminal_.write("Enter desired mode number 1-6: ");
    bool ended = false;
    values.mode = read_in_range(reader_, 1, 6, ended);
    if (ended) return false;
  }
  return true;
}

}  // namespace zorvik::console
