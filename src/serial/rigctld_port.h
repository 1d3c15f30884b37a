#pragma once
// A radio that Hamlib's rigctld holds (rigctld://HOST[:PORT]), behind the
// serial port's interface. Stations that run other programs beside this one
// leave the serial port to rigctld; its raw pass-through hands our text to
// the radio as it is and returns the radio's answer.
//
// The bytes of a text are gathered as they are written and go to rigctld
// as one request when the port is drained, so that rigctld gets the whole
// text or none of it: "+W TEXT ;" (the text as one word, and the radio's
// answer up to its ';' returned) for a text without blanks, "+w TEXT" (the
// rest of the line, blanks included, with no answer) for one with them.
// Queries that the confirmation asks together ("IF;ID;": a text that does
// not begin with ";") go one request each, since rigctld returns only the
// answer up to the first ';' of a request.
// rigctld answers each request with its extended response, which ends in
// "RPRT n"; a negative n fails the drain with its meaning. The line
// settings are rigctld's own business: it has the serial port.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/connection.h"
#include "serial/network_address.h"
#include "serial/port.h"

namespace zorvik::serial {

// Opens the port at rigctld's `address` over `network`, its bounds measured
// on `clock`; a problem is in the words port_problems.h gives, without the
// port's name.
Result<std::unique_ptr<Port>> open_rigctld_port(const NetworkAddress& address, Network& network,
                                                clock::Clock& clock);

// The request that passes `text` to the radio, or nothing with `problem`
// when rigctld cannot pass it whole (a line break, a control character or a
// backslash in it, a blank at its start or end, or more than
// `rigctld_most_text` characters).
inline constexpr std::size_t rigctld_most_text = 400;
std::optional<std::string> rigctld_request(std::string_view text, std::string& problem);

// One reply of rigctld's, read off the front of what it sent.
struct RigctldReply {
  std::size_t length = 0;  // 0: no whole reply yet
  int code = 0;            // the RPRT number: 0, or a negative error
  std::string answer;      // the radio's answer it returned, if any
};
RigctldReply read_rigctld_reply(std::string_view bytes);

// What rigctld's RPRT `code` (negative) means, in a few words.
std::string rigctld_error_meaning(int code);

}  // namespace zorvik::serial
