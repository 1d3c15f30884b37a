// The tests' own launcher: what the caller's environment says to zorvik
// never reaches a run, so the suite gives the same answers on a radio
// owner's machine with their settings exported as on a bare one; and the
// servers the tests start are the ones they talk to.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "background_server.h"
#include "child_process.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// Sets variables in this process's environment for the life of the object.
class Exported {
 public:
  explicit Exported(std::vector<std::pair<std::string, std::string>> variables)
      : variables_(std::move(variables)) {
    for (const auto& [name, value] : variables_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Exported() {
    for (const auto& [name, value] : variables_) unsetenv(name.c_str());
  }
  Exported(const Exported&) = delete;
  Exported& operator=(const Exported&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

TEST(Harness, TheCallersZorvikSettingsNeverReachARun) {
  ScratchDirectory scratch;
  const std::string file = scratch.path() + "/radio.txt";
  // Each of these would change the run: a confirmation asked of a file that
  // never answers, a line that is not one, a port led elsewhere, a warning.
  const Exported exported({{"ZORVIK_CONFIRM", "1"},
                           {"ZORVIK_COM1_LINE", "4800,8N9"},
                           {"ZORVIK_COM2", scratch.path() + "/other.txt"},
                           {"ZORVIK_COMM1", "/dev/null"}});
  const ChildResult r = zorvik_on("file:" + file, {"1", "2"});
  EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\n" << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  EXPECT_EQ(file_contents(file), ";RX;");
}

// Servers started side by side (and other tests' listeners) can be handed
// the same free port: the one that comes second cannot have it, and a
// server counts as started only when the listener is its own. A program
// that never listens stands in for the server here.
TEST(Harness, AServerCountsAsStartedOnlyWhenTheListenerIsItsOwn) {
  ScratchDirectory scratch;
  const GuardedExec never_listens("/bin/sleep", {"30"});
  {
    const HeldLoopbackPort taken(HeldLoopbackPort::Kind::listening);
    ASSERT_NE(taken.port(), 0);
    EXPECT_EQ(loopback_listener(taken.port(), getpid()), Listener::owner);
    const BackgroundServer server(never_listens, scratch.path() + "/taken.log", taken.port(), 5000);
    EXPECT_FALSE(server.started()) << "this process's listener was taken for the server's";
    EXPECT_TRUE(server.port_taken());
  }
  const int free_port = free_loopback_port();
  ASSERT_NE(free_port, 0);
  EXPECT_EQ(loopback_listener(free_port, getpid()), Listener::none);
  const BackgroundServer server(never_listens, scratch.path() + "/free.log", free_port, 200);
  EXPECT_FALSE(server.started());
  EXPECT_FALSE(server.port_taken()) << "a port nobody listens on is not taken";
}

// The port a test gives zorvik to find nothing listening: refused, and kept
// from every other program until the test is done with it.
TEST(Harness, AClosedPortRefusesConnectionsAndCannotBeTaken) {
  const HeldLoopbackPort closed;
  ASSERT_NE(closed.port(), 0);
  EXPECT_EQ(loopback_listener(closed.port(), getpid()), Listener::none);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(closed.port()));
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  EXPECT_NE(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  close(client);
  // A server that asks to reuse the address, as ser2net and rigctld do.
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  const int on = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  EXPECT_NE(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(errno, EADDRINUSE);
  close(server);
}

}  // namespace
}  // namespace zorvik::test_support
