/*
 * Checks how network port names are recognised, taken apart and refused, and which hosts are known
 * not to resolve. Each test walks a table of names through one function and compares the outcome,
 * so a new rule is mostly a new row. Recognition looks at the scheme alone, while parsing judges
 * the rest, so a name can pass the first test's function and still be refused by the parser. The
 * refusal table compares exact wording, which ties it to the messages in the parser. It is all
 * text work, with no connection or lookup made.
 */
#include "serial/network_address.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

TEST(NetworkAddress, TheTwoFormsAreKnownByTheirSchemeInAnyCase) {
  const struct {
    std::string_view name;
    bool network;
  } cases[] = {
      {"socket://127.0.0.1:4001", true},
      {"rfc2217://127.0.0.1:4001", true},
      {"rigctld://localhost", true},
      {"SOCKET://radio:4001", true},
      {"Rfc2217://radio:4001", true},
      {"socket://", true},  // refused when read, never opened as a path
      // Names are only read here, never opened.
      {"/nonexistent/ttyUSB0", false},
      {"socket:/127.0.0.1:4001", false},
      {"socket", false},
      {"telnet://127.0.0.1:23", false},
      {"./socket://x:1", false},
      {"", false},
  };
  // A failed comparison of two bools prints just true or false, so the name is added to tell which
  // row broke.
  for (const auto& c : cases) EXPECT_EQ(is_network_name(c.name), c.network) << c.name;
}

TEST(NetworkAddress, AddressesThatAreTaken) {
  using P = NetworkProtocol;
  const struct {
    std::string_view name;
    NetworkAddress address;
  } cases[] = {
      {"socket://127.0.0.1:4001", {P::raw, "127.0.0.1", 4001}},
      {"rfc2217://127.0.0.1:4001", {P::rfc2217, "127.0.0.1", 4001}},
      {"rigctld://127.0.0.1:4533", {P::rigctld, "127.0.0.1", 4533}},
      {"RIGCTLD://shack-pi", {P::rigctld, "shack-pi", 4532}},
      {"rigctld://[::1]", {P::rigctld, "::1", 4532}},
      {"socket://localhost:1", {P::raw, "localhost", 1}},
      {"rfc2217://shack-pi.example.org:65535", {P::rfc2217, "shack-pi.example.org", 65535}},
      {"socket://[::1]:2000", {P::raw, "::1", 2000}},
      {"rfc2217://[fe80::1:2]:2000", {P::rfc2217, "fe80::1:2", 2000}},
      {"socket://[2001:db8:0:0:0:0:0:1]:7", {P::raw, "2001:db8:0:0:0:0:0:1", 7}},
      {"socket://[::ffff:127.0.0.1]:7", {P::raw, "::ffff:127.0.0.1", 7}},
      {"SOCKET://Radio_1:4001", {P::raw, "Radio_1", 4001}},
      {"socket://radio.invalid:4001", {P::raw, "radio.invalid", 4001}},
      {"socket://0.0.0.0:9", {P::raw, "0.0.0.0", 9}},
      {"socket://255.255.255.255:9", {P::raw, "255.255.255.255", 9}},
      {"socket://[1:2:3:4:5:6:7::]:9", {P::raw, "1:2:3:4:5:6:7::", 9}},
      {"socket://[::]:9", {P::raw, "::", 9}},
      {"socket://[2001:0db8::0001]:9", {P::raw, "2001:0db8::0001", 9}},
      {"socket://[::ffff:10.0.0.0]:9", {P::raw, "::ffff:10.0.0.0", 9}},
      {"socket://[1:2:3:4:5:6:1.2.3.4]:9", {P::raw, "1:2:3:4:5:6:1.2.3.4", 9}},
  };
  for (const auto& c : cases) {
    const auto address = parse_network_name(c.name);
    // Ends the test here on a refusal, printing the reason, since there would be no address to
    // compare below.
    ASSERT_TRUE(address) << c.name << ": " << address.problem();
    EXPECT_EQ(*address, c.address) << c.name;
    EXPECT_EQ(address.problem(), "") << c.name;
  }
}

TEST(NetworkAddress, AddressesThatAreRefusedSayWhy) {
  const struct {
    std::string_view name;
    std::string_view problem;
  } cases[] = {
      {"socket://127.0.0.1", "no port after the host"},
      {"socket://127.0.0.1:", "no port after the host"},
      {"socket://radio", "no port after the host"},
      {"socket://[::1]", "no port after the host"},
      {"socket://127.0.0.1:0", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:65536", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:99999", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:123456", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:04001", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:+4001", "the port is not a number"},
      {"socket://127.0.0.1:port", "the port is not a number"},
      {"socket://127.0.0.1:4001x", "something after the port"},
      {"socket://127.0.0.1:4001/", "something after the port"},
      {"rfc2217://127.0.0.1:4001?logging=debug", "something after the port"},
      {"socket://127.0.0.1:4001 ", "something after the port"},
      {"socket://:4001", "no host"},
      {"socket://", "no host"},
      {"rfc2217://[]:4001", "no host"},
      {"rigctld://", "no host"},
      {"rigctld://127.0.0.1:", "no port after the host"},
      {"rigctld://127.0.0.1:x", "the port is not a number"},
      {"socket://::1:4001", "an IPv6 address goes in brackets, as in [::1]"},
      {"socket://fe80::1:4001", "an IPv6 address goes in brackets, as in [::1]"},
      {"socket://[::1:4001", "no ']' after the IPv6 address"},
      {"socket://[::1]4001", "something other than ':PORT' after the host"},
      {"socket://[127.0.0.1]:4001", "not an IPv6 address in the brackets"},
      {"socket://[radio]:4001", "not an IPv6 address in the brackets"},
      {"socket://[1::2::3]:4001", "not an IPv6 address in the brackets"},
      {"socket://[1:2:3]:4001", "not an IPv6 address in the brackets"},
      {"socket://[12345::1]:4001", "not an IPv6 address in the brackets"},
      {"socket://[fe80::1%eth0]:4001", "not an IPv6 address in the brackets"},
      {"socket://[::ffff:127.0.0.01]:4001", "not an IPv6 address in the brackets"},
      {"socket://[::ffff:127.00.0.1]:4001", "not an IPv6 address in the brackets"},
      {"socket://[::ffff:012.0.0.1]:4001", "not an IPv6 address in the brackets"},
      {"socket://[1:2:3:4:5:6:7:8:9]:4001", "not an IPv6 address in the brackets"},
      {"socket://[::1 ]:4001", "not an IPv6 address in the brackets"},
      {"socket://256.0.0.1:4001", "not an IPv4 address"},
      {"socket://127.0.0:4001", "not an IPv4 address"},
      {"socket://127.0.0.01:4001", "not an IPv4 address"},
      {"socket://010.0.0.1:4001", "not an IPv4 address"},
      {"socket://127.00.0.1:4001", "not an IPv4 address"},
      {"socket://1.2.3.4.5:4001", "not an IPv4 address"},
      {"socket://ra dio:4001", "not a host name or address"},
      {"socket://radio..org:4001", "not a host name or address"},
      {"socket://-radio:4001", "not a host name or address"},
      {"socket://radio.:4001", "not a host name or address"},
      {"socket://user@radio:4001", "not a host name or address"},
      {"socket://radio/path:4001", "not a host name or address"},
      {"/nonexistent/ttyS0",
       "not socket://HOST:PORT, rfc2217://HOST:PORT or rigctld://HOST[:PORT]"},
  };
  for (const auto& c : cases) {
    const auto address = parse_network_name(c.name);
    // Unlike the table of accepted names, a wrong result here does not end the test: nothing is
    // dereferenced, and problem() is empty on success, so the remaining rows can still be checked.
    EXPECT_FALSE(address) << c.name;
    EXPECT_EQ(address.problem(), c.problem) << c.name;
  }
}

TEST(NetworkAddress, NamesUnderTheReservedInvalidDomainNeverResolve) {
  // The reserved word must be a whole last label. In "radio.invalid" the character before the
  // final seven is a dot, so it matches; in "radioinvalid" it is an "o", so it does not. One
  // trailing dot is dropped first, which lets "radio.invalid." match, although parse_network_name
  // refuses a host that ends in a dot. An empty host is shorter than the word and gives false.
  const struct {
    std::string_view host;
    bool never;
  } cases[] = {
      {"radio.invalid", true},  {"a.b.INVALID", true},   {"invalid", true},
      {"radio.invalid.", true}, {"radioinvalid", false}, {"invalid.example.org", false},
      {"localhost", false},     {"127.0.0.1", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(never_resolves(c.host), c.never) << c.host;
}

}  // namespace
}  // namespace zorvik::serial
