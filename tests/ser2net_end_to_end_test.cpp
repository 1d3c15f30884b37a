// The built zorvik through a real ser2net to the built zorvik-radio: a
// radio whose serial port is served over the network, reached by the
// socket:// (raw TCP) and rfc2217:// (telnet with the COM-PORT-OPTION)
// forms of ZORVIK_COM1. What ser2net does to a second client while one
// has the port (it writes "Port already in use" and closes) is met by a
// second run waiting its turn.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "line_settings.h"
#include "radio_process.h"
#include "ser2net_process.h"

namespace zorvik::test_support {
namespace {

using Form = Ser2netProcess::Form;
using Lines = std::vector<std::string>;

const char* name_of(Form form) { return form == Form::raw ? "socket://" : "rfc2217://"; }

Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The commands in the radio's log (the text before the two blanks), and
// its state lines at exit.
struct RadioReport {
  Lines commands;
  Lines state;
  std::string output;
};

RadioReport report_of(const std::string& output) {
  RadioReport report;
  report.output = output;
  bool in_state = false;
  for (const std::string& line : lines_of(output)) {
    if (line == "-- state at exit --") {
      in_state = true;
    } else if (in_state) {
      report.state.push_back(line);
    } else if (line.rfind("zorvik-radio: ", 0) != 0 && line.rfind("(", 0) != 0) {
      report.commands.push_back(line.substr(0, line.find(";  ") + 1));
    }
  }
  return report;
}

// `text` cut into the commands the radio sees, each with its ";".
Lines commands_of(const std::string& text) {
  Lines commands;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
    commands.push_back(text.substr(start, end - start + 1));
  }
  return commands;
}

bool contains(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// The virtual radio with a ser2net in front of it, whose connector opens
// the radio's line at 9600 8N2: a line zorvik did not set shows.
struct Station {
  explicit Station(Form form) : ser2net(radio.link(), form, "9600n82") {}
  ::testing::AssertionResult ready() const {
    if (!radio.started()) return ::testing::AssertionFailure() << "the radio did not start";
    if (!ser2net.started()) {
      return ::testing::AssertionFailure() << "ser2net did not start with:\n"
                                           << ser2net.configuration();
    }
    return ::testing::AssertionSuccess();
  }
  RadioProcess radio;
  Ser2netProcess ser2net;
};

ChildResult run_zorvik(const std::vector<std::string>& args, const std::string& com1) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", com1}};
  return run_child(zorvik_binary(), options);
}

// A zorvik run whose standard input stays open until the test gives it its
// replies: it holds its port from the start, while it waits at the menu.
class HeldRun {
 public:
  HeldRun(const std::vector<std::string>& args, const std::string& com1)
      : command_(zorvik_binary(), args, {{"ZORVIK_COM1", com1}}) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      command_.exec();
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~HeldRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {in_, out_, err_}) {
      if (fd >= 0) close(fd);
    }
  }

  // Waits (at most `wait_ms`) until its standard output holds `text`.
  bool wait_for_output(const std::string& text, int wait_ms = 10000) {
    const long long deadline = now_ms() + wait_ms;
    while (result_.out.find(text) == std::string::npos) {
      const long long left = deadline - now_ms();
      if (left <= 0 || !read_some(static_cast<int>(left))) return false;
    }
    return true;
  }

  // Gives it `input` and ends its standard input, then waits (at most
  // `wait_ms`, then kills it) until it exits.
  ChildResult finish(const std::string& input, int wait_ms = 20000) {
    signal(SIGPIPE, SIG_IGN);
    if (write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      result_.err += "(could not give the input)";
    }
    close(in_);
    in_ = -1;
    const long long deadline = now_ms() + wait_ms;
    while (out_ >= 0 || err_ >= 0) {
      const long long left = deadline - now_ms();
      if (left <= 0) {
        result_.timed_out = true;
        kill(pid_, SIGKILL);
        break;
      }
      read_some(static_cast<int>(left));
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    result_.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result_;
  }

 private:
  // Reads what has come on either stream, waiting at most `wait_ms`; false
  // once both have ended.
  bool read_some(int wait_ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, wait_ms) <= 0) return out_ >= 0 || err_ >= 0;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? out_ : err_) = -1;
      }
    }
    return out_ >= 0 || err_ >= 0;
  }

  GuardedExec command_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool reaped_ = false;
  ChildResult result_;
};

constexpr const char* menu_prompt = "Make your selection: ";

// The line settings on the radio's side of the line, as they are now.
termios radio_line(const RadioProcess& radio) {
  termios t{};
  const int fd = open(radio.link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    tcgetattr(fd, &t);
    close(fd);
  }
  return t;
}

#define SKIP_WITHOUT_SER2NET()                                           \
  if (ser2net_program().empty()) {                                       \
    GTEST_SKIP() << "ser2net (Debian package ser2net) is not installed"; \
  }

TEST(Ser2netEndToEnd, EveryCommandArrivesWholeInBothForms) {
  SKIP_WITHOUT_SER2NET();
  const struct {
    std::vector<std::string> args;
    std::string sent;
  } runs[] = {
      {{"1", "5", "14111.510"}, ";FA00014111510;"},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;"},
      {{"1", "7", "-7050"}, ";FB00007050000;AT1;"},
      {{"1", "3"}, ";TX;"},
      {{"1", "2"}, ";RX;"},
      {{"1", "8", "3"}, ";MD3;"},
  };
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    Lines expected;
    for (const auto& run : runs) {
      const ChildResult zorvik = run_zorvik(run.args, station.ser2net.url());
      EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_EQ(zorvik.out, "Command sent to radio = " + run.sent);
      EXPECT_EQ(zorvik.err, "");
      for (const std::string& c : commands_of(run.sent)) expected.push_back(c);
    }
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_EQ(report.commands, expected) << report.output;
    for (const char* line : {"VFO A: 14111.510 kHz", "VFO B: 7050.000 kHz",
                             "channel 09: 14111.510 kHz LSB", "transmitting: no", "mode: CW"}) {
      EXPECT_TRUE(contains(report.state, line)) << line << "\n" << report.output;
    }
  }
}

TEST(Ser2netEndToEnd, Rfc2217SetsTheRadiosLineTo4800EightNoneOneWhereRawLeavesItAsServed) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    // The line is read while the run holds it, waiting at the menu.
    HeldRun run({"1"}, station.ser2net.url());
    ASSERT_TRUE(run.wait_for_output(menu_prompt));
    const termios line = radio_line(station.radio);
    if (form == Form::rfc2217) {
      expect_4800_8n1_raw(line);
    } else {
      // ser2net's own setting: raw carries no line settings.
      EXPECT_EQ(cfgetospeed(&line), B9600);
      EXPECT_TRUE(line.c_cflag & CSTOPB);
    }
    const ChildResult zorvik = run.finish("5\n14111.510\n");
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_NE(zorvik.out.find("Command sent to radio = ;FA00014111510;"), std::string::npos)
        << zorvik.out;
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_EQ(report.commands, commands_of(";FA00014111510;")) << report.output;
    EXPECT_TRUE(contains(report.state, "VFO A: 14111.510 kHz")) << report.output;
  }
}

TEST(Ser2netEndToEnd, ASecondRunWaitsForTheFirstAndBothArriveWholeInTurn) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    HeldRun first({"1"}, station.ser2net.url());
    ASSERT_TRUE(first.wait_for_output(menu_prompt));
    // The first run has the port: ser2net turns the second away until it
    // lets go, and the second keeps trying.
    std::atomic<bool> second_done{false};
    ChildResult second;
    std::thread thread([&] {
      second = run_zorvik({"1", "13", "9", "14111.510", "1"}, station.ser2net.url());
      second_done = true;
    });
    // Long enough for several refusals; the second cannot end well before
    // the first lets go, so finding it ended is a fault however slow the
    // machine.
    timespec t{0, 500'000'000L};
    nanosleep(&t, nullptr);
    EXPECT_FALSE(second_done) << "the second run did not wait: " << second.err;
    const ChildResult one = first.finish("5\n14111.510\n");
    thread.join();
    EXPECT_EQ(one.exit_status, 0) << how_it_ended(one) << "\n" << one.err;
    EXPECT_EQ(second.exit_status, 0) << how_it_ended(second) << "\n" << second.err;
    EXPECT_EQ(second.out, "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;");
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    Lines expected = commands_of(";FA00014111510;");
    for (const auto& c : commands_of(";FN0;MW0 090001411151010    ;FN2;MC009;")) {
      expected.push_back(c);
    }
    EXPECT_EQ(report.commands, expected) << report.output;
  }
}

TEST(Ser2netEndToEnd, ARunHoldingThePortWhenSer2netStopsFailsAndSaysSo) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    for (const int signal : {SIGTERM, SIGKILL}) {
      SCOPED_TRACE(std::string(name_of(form)) + (signal == SIGKILL ? " SIGKILL" : " SIGTERM"));
      Station station(form);
      ASSERT_TRUE(station.ready());
      HeldRun run({"1"}, station.ser2net.url());
      ASSERT_TRUE(run.wait_for_output(menu_prompt));
      station.ser2net.stop(signal);
      const ChildResult zorvik = run.finish("5\n14111.510\n");
      EXPECT_FALSE(zorvik.timed_out);
      EXPECT_EQ(zorvik.signal, 0) << "no SIGPIPE or other signal ends it";
      EXPECT_EQ(zorvik.exit_status, 1) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_NE(zorvik.out.find("Command sent to radio = ;Error sending: ;\n"), std::string::npos)
          << zorvik.out;
      const RadioReport report = report_of(station.radio.stop(SIGTERM));
      EXPECT_EQ(report.commands, Lines{}) << report.output;
    }
  }
}

TEST(Ser2netEndToEnd, NothingListeningOrANameThatDoesNotResolveIsOneLineAndStatusOne) {
  const std::string port = std::to_string(free_loopback_port());
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"socket://127.0.0.1:" + port, "cannot connect: Connection refused"},
      {"rfc2217://127.0.0.1:" + port, "cannot connect: Connection refused"},
      // Reserved never to resolve: refused without asking the network.
      {"socket://radio.invalid:4001",
       "cannot connect: cannot resolve radio.invalid: Name or service not known"},
      {"rfc2217://shack.radio.invalid:4001",
       "cannot connect: cannot resolve shack.radio.invalid: Name or service not known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult zorvik = run_zorvik({"1", "2"}, c.name);
    EXPECT_EQ(zorvik.exit_status, 1);
    EXPECT_EQ(zorvik.err, "zorvik: COM1 (" + c.name + "): " + c.reason + "\n");
    EXPECT_EQ(zorvik.out.rfind("Command sent to radio = ;Error sending: ;\n", 0), 0u) << zorvik.out;
  }
}

TEST(Ser2netEndToEnd, ANameNotOfEitherFormIsRefusedAndNothingIsSent) {
  SKIP_WITHOUT_SER2NET();
  Station station(Form::raw);
  ASSERT_TRUE(station.ready());
  const std::string live = "127.0.0.1:" + std::to_string(station.ser2net.port());
  const struct {
    std::string name;
    std::string problem;
  } cases[] = {
      {"socket://127.0.0.1", "no port after the host"},
      {"socket://" + live + "x", "something after the port"},
      {"rfc2217://" + live + "/", "something after the port"},
      {"socket://127.0.0.1:0", "the port is not 1 to 65535"},
      {"socket://127.0.0.1:70000", "the port is not 1 to 65535"},
      {"socket://::1:4001", "an IPv6 address goes in brackets, as in [::1]"},
      {"rfc2217://[::1:4001", "no ']' after the IPv6 address"},
      {"socket://:4001", "no host"},
      {"rfc2217://radio host:4001", "not a host name or address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult zorvik = run_zorvik({"1", "5", "14111.510"}, c.name);
    EXPECT_EQ(zorvik.exit_status, 1);
    EXPECT_EQ(zorvik.err,
              "zorvik: COM1 (" + c.name + "): not a network address: " + c.problem + "\n");
  }
  station.ser2net.stop(SIGTERM);
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  EXPECT_EQ(report.commands, Lines{}) << report.output;
  EXPECT_TRUE(contains(report.state, "VFO A: 14000.000 kHz")) << report.output;
}

}  // namespace
}  // namespace zorvik::test_support
