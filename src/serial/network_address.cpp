#include "serial/network_address.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <sys/socket.h>
#endif

#include <string>

#include "numbers/characters.h"
#include "numbers/digits.h"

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

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a decimal part of `text`'s dotted end (all of an IPv4 address,
// the last 32 bits of an IPv6 one written as IPv4) starts with a 0 that is
// not all of it: some resolvers read such a part as octal, and the hosts'
// inet_pton do not agree on it (Windows takes one in an IPv6 address).
bool dotted_leading_zero(std::string_view text) {
  const std::string_view dotted = text.substr(text.rfind(':') + 1);
  if (dotted.find('.') == std::string_view::npos) return false;
  for (std::size_t at = 0; at < dotted.size(); ++at) {
    const bool starts_part = at == 0 || dotted[at - 1] == '.';
    if (starts_part && dotted[at] == '0' && at + 1 < dotted.size() && dotted[at + 1] != '.') {
      return true;
    }
  }
  return false;
}

// Whether `text` is an address of `family` as the host's inet_pton reads
// one: four decimal parts of 0 to 255 for AF_INET; groups of hex digits
// between colons with at most one "::", the last 32 bits perhaps an IPv4
// address ("::ffff:127.0.0.1"), for AF_INET6. No decimal part starts with 0
// unless it is 0.
bool is_address(int family, std::string_view text) {
  const std::string terminated(text);
  unsigned char address[16];
  return inet_pton(family, terminated.c_str(), address) == 1 && !dotted_leading_zero(text);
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
  if (scheme == nullptr)
    return Failure{"not socket://HOST:PORT, rfc2217://HOST:PORT or rigctld://HOST[:PORT]"};
  NetworkAddress address;
  address.protocol = scheme->protocol;
  std::string_view rest = name.substr(scheme->text.size());
  const auto refuse = [](const char* why) { return Result<NetworkAddress>(Failure{why}); };

  std::string_view host;
  std::string_view after_host;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return refuse("no ']' after the IPv6 address");
    host = rest.substr(1, close - 1);
    if (host.empty()) return refuse("no host");
    if (!is_address(AF_INET6, host)) return refuse("not an IPv6 address in the brackets");
    after_host = rest.substr(close + 1);
  } else {
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    after_host = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    if (after_host.size() > 1 && after_host.find(':', 1) != std::string_view::npos) {
      return refuse("an IPv6 address goes in brackets, as in [::1]");
    }
    if (host.empty()) return refuse("no host");
    if (all_digits_and_dots(host)) {
      if (!is_address(AF_INET, host)) return refuse("not an IPv4 address");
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
  std::size_t digits = 0;
  while (digits < port_text.size() && numbers::is_digit(port_text[digits])) ++digits;
  if (digits == 0) return refuse("the port is not a number");
  if (digits < port_text.size()) return refuse("something after the port");
  const std::optional<long> port = numbers::digits_value(port_text, 1, 65535);
  if (!port) return refuse("the port is not 1 to 65535");
  address.host = std::string(host);
  address.port = static_cast<int>(*port);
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
