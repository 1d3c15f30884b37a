#include "console/prompts.h"

#include "numbers/conversions.h"

namespace zorvik::console {

using Status = TokenReader::Status;

using commands::Reply;

namespace {

// Reads a whole number for a prompt that repeats until `low` to `high` is
// given. A reply that is not a number is thrown away up to the end of its
// line, so the repeated prompt waits for new input. `value` gets the number
// read, or 0 when it was unreadable or out of range; a number no 16-bit
// field holds (65537, a 1 and 300 zeros) is out of range too, never wrapped.
Reply read_in_range(TokenReader& reader, int low, int high, std::int16_t& value) {
  const TokenReader::Integer reply = reader.read_integer();
  value = 0;
  switch (reply.status) {
    case Status::end_of_input:
      return Reply::ended;
    case Status::not_a_number:
      return reader.discard_line() ? Reply::unreadable : Reply::ended;
    case Status::value:
      break;
  }
  if (reply.value >= low && reply.value <= high) value = static_cast<std::int16_t>(reply.value);
  return Reply::given;
}

}  // namespace

Reply Prompts::ask_port(std::int16_t& port) {
  port = 0;
  while (port < 1) {
    terminal_.clear();
    terminal_.write("Enter COM port # 1-4: ");
    if (read_in_range(reader_, 1, 4, port) == Reply::ended) return Reply::ended;
  }
  return Reply::given;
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
  if (reply.status == Status::value && !numbers::fits_16_bits(reply.value)) {
    refusal_ = commands::not_a_number_line("channel", reply.text, commands::channel_range);
    return commands::Reply::refused;
  }
  if (reply.status == Status::value) values.channel = reply.low_16_bits;
  return reply.status == Status::value ? commands::Reply::given : commands::Reply::unreadable;
}

Reply Prompts::ask_mode(commands::CommandValues& values) {
  terminal_.write("\n\n1- LSB\n2- USB\n3- CW\n4- FM\n5- AM\n6- FSK\n\n");
  values.mode = 0;
  while (values.mode < 1) {
    terminal_.write("Enter desired mode number 1-6: ");
    if (read_in_range(reader_, 1, 6, values.mode) == Reply::ended) return Reply::ended;
  }
  return Reply::given;
}

}  // namespace zorvik::console
