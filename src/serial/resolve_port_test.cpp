/*
 * Checks what resolve_port makes of a number and its settings, by value and by the exact words of
 * each problem. Nothing is opened, so the device paths need not exist. The `with` helper builds
 * settings for a single port; the tests then cover the defaults and overrides, the file: prefix,
 * and the refusals with the order they are found in.
 */
#include "serial/resolve_port.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

// Pass `{}` for a variable that is not set and "" for one set but empty; resolve_port treats the
// two differently.
PortSettings with(int port, std::optional<std::string> device, std::optional<std::string> line) {
  PortSettings settings;
  settings[port] = PortSetting{std::move(device), std::move(line)};
  return settings;
}

TEST(ResolvePort, TheDeviceAndLineTheSettingsGiveElseTheDefaults) {
  const Result<ResolvedPort> plain = resolve_port(2, {}, "/nonexistent/ttyS1");
  ASSERT_TRUE(plain) << plain.problem();
  EXPECT_EQ(plain->number, 2);
  EXPECT_EQ(plain->device, "/nonexistent/ttyS1");
  // The line a port gets when no variable gives one; line_configured below tells this apart from a
  // user who asked for the same settings.
  EXPECT_EQ(plain->line, (LineSettings{4800, 8, Parity::none, 1}));
  EXPECT_FALSE(plain->line_configured);
  EXPECT_FALSE(plain->address);
  EXPECT_EQ(plain->where(), "COM2 (/nonexistent/ttyS1)");

  // The default is "x" here, so it would show up as the device if the setting were passed over.
  const Result<ResolvedPort> set =
      resolve_port(2, with(2, "/nonexistent/ttyUSB0", "4800,8N2"), "x");
  ASSERT_TRUE(set) << set.problem();
  EXPECT_EQ(set->device, "/nonexistent/ttyUSB0");
  EXPECT_EQ(set->line, (LineSettings{4800, 8, Parity::none, 2}));
  EXPECT_TRUE(set->line_configured);

  // Another port's settings are not this one's.
  const Result<ResolvedPort> other =
      resolve_port(3, with(2, "/nonexistent/ttyUSB0", "9600"), "/nonexistent/ttyS2");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->device, "/nonexistent/ttyS2");
  EXPECT_FALSE(other->line_configured);

  const Result<ResolvedPort> network = resolve_port(1, with(1, "rfc2217://[::1]:7000", {}), "x");
  ASSERT_TRUE(network) << network.problem();
  ASSERT_TRUE(network->address);
  // The brackets only set the IPv6 host apart from the port in the setting; the parsed host is a
  // bare `::1`.
  EXPECT_EQ(*network->address, (NetworkAddress{NetworkProtocol::rfc2217, "::1", 7000}));
  EXPECT_FALSE(network->new_file);
}

// Only file:PATH lets a file be made; the port is then named by its path.
TEST(ResolvePort, FileAsksForANewFileAtThePathAfterIt) {
  // `device` is the path expected once a leading file: is gone, and `new_file` whether that prefix
  // was there.
  const struct {
    const char* setting;
    const char* device;
    bool new_file;
  } cases[] = {
      {"/tmp/radio.txt", "/tmp/radio.txt", false},
      {"ttyUSB0", "ttyUSB0", false},
      {"file:/tmp/radio.txt", "/tmp/radio.txt", true},
      {"file:radio.txt", "radio.txt", true},
      {"file:C:\\temp\\radio.txt", "C:\\temp\\radio.txt", true},
      // Only a path follows it: not a network name, and not the scheme again.
      {"file:socket://h:1", "socket://h:1", true},
      {"file:file:x", "file:x", true},
      {"./file:x", "./file:x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const Result<ResolvedPort> port = resolve_port(1, with(1, c.setting, {}), "x");
    ASSERT_TRUE(port) << port.problem();
    EXPECT_EQ(port->device, c.device);
    EXPECT_EQ(port->new_file, c.new_file);
    EXPECT_FALSE(port->address);
    EXPECT_EQ(port->where(), std::string("COM1 (") + c.device + ")");
  }
}

TEST(ResolvePort, WhatCannotBeOpenedIsSaidInOneLine) {
  // Some rows carry two faults to pin the order of the checks: port -3 has a valid device and
  // line, yet its number is reported, and an empty device beside the line `fast` is reported as a
  // bad line.
  const struct {
    int port;
    PortSettings settings;
    const char* problem;
  } cases[] = {
      {0, {}, "COM0 names no serial port"},
      {-3, with(-3, "/dev/x", "9600"), "COM-3 names no serial port"},
      {1, with(1, "", {}),
       "ZORVIK_COM1 is set but empty: name the device in it, or unset it for the default device"},
      {1, with(1, {}, ""),
       "ZORVIK_COM1_LINE is set but empty: give SPEED or SPEED,FRAME, such as 9600 or 4800,8N2, "
       "or unset it for 4800,8N1"},
      {4, with(4, {}, "fast"),
       "ZORVIK_COM4_LINE=fast is not a line setting: \"fast\" is not a speed: give SPEED or "
       "SPEED,FRAME, such as 9600 or 4800,8N2, and each option after a comma"},
      // The line is said first: it is the first thing a run needs.
      {1, with(1, "", "fast"),
       "ZORVIK_COM1_LINE=fast is not a line setting: \"fast\" is not a speed: give SPEED or "
       "SPEED,FRAME, such as 9600 or 4800,8N2, and each option after a comma"},
      {1, with(1, "socket://h", {}),
       "COM1 (socket://h): not a network address: no port after the host"},
      {1, with(1, "file:", {}),
       "ZORVIK_COM1=file: names no file: give file:PATH, such as file:/tmp/radio.txt"},
  };
  for (const auto& c : cases) {
    const Result<ResolvedPort> port = resolve_port(c.port, c.settings, "/dev/default");
    EXPECT_FALSE(port) << c.problem;
    // The words are compared whole, so a change to a message in resolve_port.cpp, or to one it
    // passes on from the line or address reader, must be made here too.
    EXPECT_EQ(port.problem(), c.problem);
  }
}

}  // namespace
}  // namespace zorvik::serial
