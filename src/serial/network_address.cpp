/*
 * Recognizes device names that begin with a network scheme and splits them into protocol, host and
 * port, or says why they are refused. One table of schemes serves both the quick test and the
 * parser, so the two agree on what counts as a network name. The parser cuts off the host first,
 * checks it by its kind, and only then reads the port, so a name with several faults is reported
 * by the first one met. Hosts under the reserved domain are still parsed; never_resolves is a
 * separate question for the caller to ask.
 */
#include "serial/network_address.h"

#include "numbers/characters.h"

namespace zorvik::serial {

namespace {

// Each network form's scheme and the transport it names.
struct Scheme {
  std::string_view text;
  NetworkProtocol protocol;
};
constexpr Scheme schemes[] = {
    {"socket://", NetworkProtocol::raw},
    {"rfc2217://", NetworkProtocol::rfc2217},
    {"rigctld://", NetworkProtocol::rigctld},
};

bool is_hex(char c) {
  return numbers::is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 1 to 65535 in decimal, with no sign and no leading zero.
std::optional<int> parse_port(std::string_view text) {
  // Five digits at most keep the value within 99999, so it cannot overflow before the range check.
  // Port 0 is refused here by its leading zero.
  if (text.empty() || text.size() > 5 || text[0] == '0') return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!numbers::is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return std::nullopt;
  return value;
}

// Four decimal parts of 0 to 255, without leading zeros (which some
// resolvers read as octal).
bool is_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    // Without a further dot the count is huge and substr stops at the end of the text.
    const std::string_view part = text.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int value = 0;
    for (const char c : part) {
      if (!numbers::is_digit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// Groups of up to four hex digits between colons, at most one "::", and
// possibly an IPv4 address as the last 32 bits ("::ffff:127.0.0.1").
bool is_ipv6(std::string_view text) {
  if (text.size() < 2) return false;
  const std::size_t gap = text.find("::");
  // Searching from one past the gap also finds an overlapping pair, so ":::" is refused.
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) {
    return false;
  }
  int groups = 0;
  std::size_t start = 0;
  // A start equal to the size is still looked at, so the empty piece after a trailing colon is
  // checked too.
  while (start <= text.size()) {
    const std::size_t colon = text.find(':', start);
    const std::string_view group = text.substr(start, colon - start);
    if (colon == std::string_view::npos && group.find('.') != std::string_view::npos) {
      if (!is_ipv4(group)) return false;
      groups += 2;
      break;
    }
    if (group.size() > 4) return false;
    for (const char c : group) {
      if (!is_hex(c)) return false;
    }
    // An empty group only where the "::" is (or at the ends beside it).
    if (group.empty()) {
      // The pieces of "::" start at 0, 1 and 2, all empty, with the gap at 0; hence the reach to
      // gap + 2. In "1:2:" there is no gap, and the last piece is refused.
      const bool beside_gap = gap != std::string_view::npos && start >= gap && start <= gap + 2;
      if (!beside_gap) return false;
    } else {
      ++groups;
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // A "::" must stand for at least one group, so at most seven may be written beside it.
  return gap == std::string_view::npos ? groups == 8 : groups < 8;
}

// Labels of letters, digits, '-' and '_' between dots, each 1 to 63
// characters and not starting or ending with '-', 253 characters in all.
bool is_host_name(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view label = text.substr(start, dot - start);
    // The empty test comes first because front() and back() need a character.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (const char c : label) {
      if (!is_letter(c) && !numbers::is_digit(c) && c != '-' && c != '_') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// True for an empty text too; the parser refuses an empty host before asking.
bool all_digits_and_dots(std::string_view text) {
  for (const char c : text) {
    if (!numbers::is_digit(c) && c != '.') return false;
  }
  return true;
}

// The scheme `name` starts with, in any case; null when none.
const Scheme* scheme_of(std::string_view name) {
  for (const Scheme& scheme : schemes) {
    if (numbers::starts_without_case(name, scheme.text)) return &scheme;
  }
  return nullptr;
}

}  // namespace

bool is_network_name(std::string_view name) { return scheme_of(name) != nullptr; }

Result<NetworkAddress> parse_network_name(std::string_view name) {
  const Scheme* scheme = scheme_of(name);
  if (scheme == nullptr) return Failure{"not socket://HOST:PORT or rfc2217://HOST:PORT"};
  NetworkAddress address;
  address.protocol = scheme->protocol;
  std::string_view rest = name.substr(scheme->text.size());
  const auto refuse = [](const char* why) { return Result<NetworkAddress>(Failure{why}); };

  std::string_view host;
  // Keeps its leading colon, so that no port part (empty) differs from a bare ":": only the former
  // gets rigctld's default port.
  std::string_view after_host;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return refuse("no ']' after the IPv6 address");
    host = rest.substr(1, close - 1);
    if (host.empty()) return refuse("no host");
    if (!is_ipv6(host)) return refuse("not an IPv6 address in the brackets");
    after_host = rest.substr(close + 1);
  } else {
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    after_host = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    // Comes before the empty host check: "::1:4001" has its first colon at 0 and would otherwise
    // be reported as having no host.
    if (after_host.size() > 1 && after_host.find(':', 1) != std::string_view::npos) {
      return refuse("an IPv6 address goes in brackets, as in [::1]");
    }
    if (host.empty()) return refuse("no host");
    if (all_digits_and_dots(host)) {
      if (!is_ipv4(host)) return refuse("not an IPv4 address");
    } else if (!is_host_name(host)) {
      return refuse("not a host name or address");
    }
  }
  if (after_host.empty() && address.protocol == NetworkProtocol::rigctld) {
    address.host = std::string(host);
    address.port = rigctld_default_port;
    return address;
  }
  if (after_host.empty()) return refuse("no port after the host");
  if (after_host.front() != ':') return refuse("something other than ':PORT' after the host");
  const std::string_view port_text = after_host.substr(1);
  if (port_text.empty()) return refuse("no port after the host");
  // The count picks the message: "+4001" has no leading digit, "4001x" has four of five
  // characters, and "04001" is all digits and goes on to parse_port.
  std::size_t digits = 0;
  while (digits < port_text.size() && numbers::is_digit(port_text[digits])) ++digits;
  if (digits == 0) return refuse("the port is not a number");
  if (digits < port_text.size()) return refuse("something after the port");
  const std::optional<int> port = parse_port(port_text);
  if (!port) return refuse("the port is not 1 to 65535");
  address.host = std::string(host);
  address.port = *port;
  return address;
}

bool never_resolves(std::string_view host) {
  // One trailing dot, which marks a fully qualified name, does not change the domain.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  constexpr std::string_view reserved = "invalid";
  if (host.size() < reserved.size()) return false;
  const std::string_view tail = host.substr(host.size() - reserved.size());
  if (!numbers::same_without_case(tail, reserved)) return false;
  // The match must be a whole label: in "radioinvalid" the character before it is 'o', at 12 - 7 -
  // 1 = 4, not a dot.
  return host.size() == reserved.size() || host[host.size() - reserved.size() - 1] == '.';
}

}  // namespace zorvik::serial
