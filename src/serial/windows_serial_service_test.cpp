// The Windows serial service on what any Windows (or Wine) offers without a
// port fitted: files named by ZORVIK_COMn, paths that do not exist, and a
// file that another handle holds. The service on a real line is tested end
// to end under Wine (tests/wine), against a pseudo-terminal.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "clock/fake_clock.h"
#include "serial/bounds.h"
#include "serial/fake_serial_service.h"
#include "serial/open_port.h"
#include "serial/port.h"

namespace zorvik::serial {
namespace {

// The wait for a held port, as the program's documentation states it.
constexpr long long documented_lock_wait_ms = 10'000;

std::string temporary_path(const std::string& name) {
  char dir[MAX_PATH + 1] = {};
  ::GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "zorvik-test-" + std::to_string(::GetCurrentProcessId()) + "-" + name;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Settings with ZORVIK_COM<port> set to `device`.
PortSettings mapped(int port, const std::string& device) {
  PortSettings settings;
  settings[port].device = device;
  return settings;
}

// COM `number` opened as `settings` have it on the host's service.
struct OpenedPort {
  std::unique_ptr<Port> port;
  std::string problem;
};
OpenedPort open_on_host(int number, const PortSettings& settings,
                        clock::Clock& clock = clock::host_clock()) {
  auto service = make_host_serial_service(clock);
  Result<OpenPort> result = open_port(number, settings, *service);
  OpenedPort opened;
  if (result) opened.port = std::move(result->port);
  opened.problem = result.problem();
  return opened;
}

// Holds `path` open with no sharing, as another run of the program would.
HANDLE hold_exclusively(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WindowsDevicePath, ComPortsAndConfiguredDevices) {
  auto service = make_host_serial_service(clock::host_clock());
  EXPECT_EQ(service->default_device(1), "\\\\.\\COM1");
  EXPECT_EQ(service->default_device(10), "\\\\.\\COM10");  // the plain "COM10" would not open
  const auto device = [&](int number, const PortSettings& settings) {
    const Result<ResolvedPort> port =
        resolve_port(number, settings, service->default_device(number));
    return port ? port->device : port.problem();
  };
  EXPECT_EQ(device(0, {}), "COM0 names no serial port");
  EXPECT_EQ(device(-2, {}), "COM-2 names no serial port");
  EXPECT_EQ(device(12, mapped(12, "C:\\radio.txt")), "C:\\radio.txt");
}

TEST(WindowsSerialService, FileIsWrittenAsItIsAndGrowsRunByRun) {
  const std::string path = temporary_path("radio.txt");
  write_file(path, "before;");
  for (const std::string text : {";RX;", ";FA00014111510;"}) {
    OpenedPort opened = open_on_host(7, mapped(7, path));
    ASSERT_EQ(opened.problem, "");
    ASSERT_NE(opened.port, nullptr);
    SendRecord record;
    EXPECT_EQ(
        opened.port->send_text(text, record, clock::Deadline(clock::host_clock(), send_margin_ms)),
        Delivery::whole);
    // Our own bytes are never read back.
    std::string told;
    for (const char ch : text) (told += '+') += ch;
    EXPECT_EQ(record.told, told);
    std::string answer;
    EXPECT_EQ(opened.port->read(answer, 10, 0), LineStatus::timed_out);
  }
  EXPECT_EQ(file_contents(path), "before;;RX;;FA00014111510;");
  ::DeleteFileA(path.c_str());
}

TEST(WindowsSerialService, UnusablePortSaysWhyAndGivesNoPort) {
  const std::string missing = temporary_path("no-such-folder") + "\\port";
  const std::string folder = temporary_path("folder");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  struct Case {
    int port;
    std::string device;  // "" leaves the port unmapped
    std::string starts;  // the reason's fixed part
  };
  const Case cases[] = {
      {0, "", "COM0 names no serial port"},
      {-1, "", "COM-1 names no serial port"},
      {8, missing, "COM8 (" + missing + "): cannot open: "},
      // Denied for good, not busy: no waiting for it to be let go.
      {9, folder, "COM9 (" + folder + "): cannot open: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts);
    const PortSettings settings =
        mapped(c.port < 1 ? 1 : c.port, c.device.empty() ? "nul" : c.device);
    clock::FakeClock clock;
    const OpenedPort opened = open_on_host(c.port, settings, clock);
    const std::string& problem = opened.problem;
    EXPECT_EQ(clock.now, 0) << "no waiting";
    EXPECT_EQ(opened.port, nullptr);
    EXPECT_EQ(problem.substr(0, c.starts.size()), c.starts);
    EXPECT_EQ(problem.find_first_of("\r\n"), std::string::npos);  // one line
    if (c.starts.back() == ' ') {
      EXPECT_GT(problem.size(), c.starts.size());  // the system's reason follows
    }
  }
  ::RemoveDirectoryA(folder.c_str());
}

TEST(WindowsSerialService, WaitsForAPortThatIsLetGo) {
  const std::string path = temporary_path("held.txt");
  write_file(path, "");
  HANDLE other = hold_exclusively(path);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // Let go 400 ms after the first try, on the clock the service waits on.
  clock::FakeClock clock;
  clock.on_sleep = [&](long long now) {
    if (other != INVALID_HANDLE_VALUE && now >= 400) {
      ::CloseHandle(other);
      other = INVALID_HANDLE_VALUE;
    }
  };
  OpenedPort opened = open_on_host(3, mapped(3, path), clock);
  EXPECT_EQ(opened.problem, "");
  EXPECT_EQ(clock.now, 400);
  for (const long slept : clock.sleeps) EXPECT_EQ(slept, lock_retry_ms);
  ASSERT_NE(opened.port, nullptr);
  SendRecord record;
  EXPECT_EQ(opened.port->send_text("X", record, clock::Deadline(clock, send_margin_ms)),
            Delivery::whole);
  opened.port.reset();
  EXPECT_EQ(file_contents(path), "X");
  ::DeleteFileA(path.c_str());
}

TEST(WindowsSerialService, GivesUpOnAPortHeldForLongerThanTenSeconds) {
  const std::string path = temporary_path("held-long.txt");
  write_file(path, "");
  HANDLE other = hold_exclusively(path);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  clock::FakeClock clock;
  const OpenedPort opened = open_on_host(4, mapped(4, path), clock);
  const std::string& problem = opened.problem;
  EXPECT_EQ(clock.now, documented_lock_wait_ms);
  const std::string starts = "COM4 (" + path + "): busy: another program is using the port (";
  EXPECT_EQ(problem.substr(0, starts.size()), starts);
  EXPECT_EQ(opened.port, nullptr);
  ::CloseHandle(other);
  EXPECT_EQ(file_contents(path), "");
  ::DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace zorvik::serial
