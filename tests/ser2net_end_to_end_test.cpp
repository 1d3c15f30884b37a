// The built zorvik through a real ser2net to the built zorvik-radio: a
// radio whose serial port is served over the network, reached by the
// socket:// (raw TCP) and rfc2217:// (telnet with the COM-PORT-OPTION)
// forms of ZORVIK_COM1. What ser2net does to a second client while one
// has the port (it writes "Port already in use" and closes) is met by a
// second run waiting its turn.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "held_run.h"
#include "line_settings.h"
#include "radio_process.h"
#include "ser2net_process.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

using Form = Ser2netProcess::Form;

const char* name_of(Form form) { return form == Form::raw ? "socket://" : "rfc2217://"; }

// The virtual radio with a ser2net in front of it, whose connector opens
// the radio's line at 9600 8N2: a line zorvik did not set shows.
struct Station {
  explicit Station(Form form) : ser2net(radio.link(), form, "9600n82") {}
  ::testing::AssertionResult ready() const {
    if (!radio.started()) return ::testing::AssertionFailure() << "the radio did not start";
    if (!ser2net.started()) {
      return ::testing::AssertionFailure() << "ser2net did not start with:\n"
                                           << ser2net.configuration() << ser2net.log();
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

// zorvik with `args` and COM1 at `com1`, its standard input held open.
std::unique_ptr<HeldRun> held_zorvik(const std::vector<std::string>& args,
                                     const std::string& com1) {
  return std::make_unique<HeldRun>(
      zorvik_binary(), args,
      std::vector<std::pair<std::string, std::string>>{{"ZORVIK_COM1", com1}});
}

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

// A confirmed command's queries and the radio's answers go over the same
// connection as the command, in both forms.
TEST(Ser2netEndToEnd, ConfirmedCommandsAreAnsweredOverTheConnection) {
  SKIP_WITHOUT_SER2NET();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // what stderr ends with
  } runs[] = {
      {{"1", "5", "14111.510"}, 0, ""},
      {{"1", "13", "9", "14111.510", "1"}, 0, ""},
      {{"1", "8", "9"}, 3, "not confirmed: the radio refused the command\n"},
      {{"1", "26", "9"}, 0, ""},
  };
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    for (const auto& run : runs) {
      ChildOptions options;
      options.args = run.args;
      options.environment = {{"ZORVIK_COM1", station.ser2net.url()}, {"ZORVIK_CONFIRM", "1"}};
      const ChildResult zorvik = run_child(zorvik_binary(), options);
      EXPECT_EQ(zorvik.exit_status, run.status) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_TRUE(zorvik.err.size() >= run.err.size() &&
                  zorvik.err.compare(zorvik.err.size() - run.err.size(), run.err.size(), run.err) ==
                      0)
          << zorvik.err;
      if (run.err.empty()) {
        EXPECT_EQ(zorvik.err, "");
      }
    }
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_TRUE(contains(report.state, "VFO A: 14111.510 kHz")) << report.output;
    EXPECT_TRUE(contains(report.commands, "IF;")) << report.output;
  }
}

TEST(Ser2netEndToEnd, Rfc2217SetsTheRadiosLineTo4800EightNoneOneWhereRawLeavesItAsServed) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    // The line is read while the run holds it, waiting at the menu.
    const auto run = held_zorvik({"1"}, station.ser2net.url());
    ASSERT_TRUE(run->wait_for_output(menu_prompt));
    termios line = radio_line(station.radio);
    if (form == Form::rfc2217) {
      expect_4800_8n1_raw(line);
    } else {
      // A raw run does not wait for ser2net to open the device before it
      // goes on: its own setting shows once it has.
      for (const long long end = now_ms() + 2000; cfgetospeed(&line) != B9600 && now_ms() < end;) {
        timespec pause{0, 5'000'000L};
        nanosleep(&pause, nullptr);
        line = radio_line(station.radio);
      }
      // ser2net's own setting: raw carries no line settings.
      EXPECT_EQ(cfgetospeed(&line), B9600);
      EXPECT_TRUE(line.c_cflag & CSTOPB);
    }
    const ChildResult zorvik = run->finish("5\n14111.510\n");
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_NE(zorvik.out.find("Command sent to radio = ;FA00014111510;"), std::string::npos)
        << zorvik.out;
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_EQ(report.commands, commands_of(";FA00014111510;")) << report.output;
    EXPECT_TRUE(contains(report.state, "VFO A: 14111.510 kHz")) << report.output;
  }
}

TEST(Ser2netEndToEnd, Rfc2217SetsHardwareFlowControlAndTheModemLinesAsTheLineAsks) {
  SKIP_WITHOUT_SER2NET();
  const struct {
    const char* line;
    bool rtscts;
  } cases[] = {
      {"4800,rtscts", true},
      {"4800,8N1,dtr=off,rts=off", false},
      {"4800n81,rtscts,dtr=on", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Station station(Form::rfc2217);
    ASSERT_TRUE(station.ready());
    const auto run = std::make_unique<HeldRun>(
        zorvik_binary(), std::vector<std::string>{"1"},
        std::vector<std::pair<std::string, std::string>>{{"ZORVIK_COM1", station.ser2net.url()},
                                                         {"ZORVIK_COM1_LINE", c.line}});
    ASSERT_TRUE(run->wait_for_output(menu_prompt));
    // ser2net has set its side of the radio's line as asked, while the run
    // holds it. (A pseudo-terminal has no modem lines to show.)
    const termios line = radio_line(station.radio);
    EXPECT_EQ(cfgetospeed(&line), B4800);
    EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.rtscts);
    const ChildResult zorvik = run->finish("2\n");
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
    station.ser2net.stop(SIGTERM);
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_EQ(report.commands, commands_of(";RX;")) << report.output;
  }
}

TEST(Ser2netEndToEnd, ASecondRunWaitsForTheFirstAndBothArriveWholeInTurn) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(name_of(form));
    Station station(form);
    ASSERT_TRUE(station.ready());
    const auto first = held_zorvik({"1"}, station.ser2net.url());
    ASSERT_TRUE(first->wait_for_output(menu_prompt));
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
    const ChildResult one = first->finish("5\n14111.510\n");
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

// A thousand runs of each form, each text different, on stations of their
// own side by side: every one arrives whole, once, in its order.
TEST(Ser2netEndToEnd, AThousandRunsOfEachFormArriveEveryTextWhole) {
  SKIP_WITHOUT_SER2NET();
  constexpr int runs_per_form = 1000;
  constexpr int stations_per_form = 4;
  struct Outcome {
    Form form = Form::raw;
    std::vector<std::string> failures;  // runs that did not end well
    Lines expected;
    RadioReport report;
  };
  std::vector<Outcome> outcomes(2 * stations_per_form);
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < outcomes.size(); ++s) {
    threads.emplace_back([&outcomes, s] {
      Outcome& outcome = outcomes[s];
      outcome.form = s % 2 == 0 ? Form::raw : Form::rfc2217;
      Station station(outcome.form);
      if (!station.ready()) {
        outcome.failures.push_back(std::string(station.ready().message()));
        return;
      }
      for (int i = 0; i < runs_per_form / stations_per_form; ++i) {
        // Every fourth run the longest text, a memory write; the others a
        // frequency each of their own.
        const int hz = 14'000'000 + static_cast<int>(s) * 100'000 + i * 10;
        char khz[16];
        std::snprintf(khz, sizeof khz, "%d.%03d", hz / 1000, hz % 1000);
        char sent[64];
        std::vector<std::string> args;
        if (i % 4 == 3) {
          const int channel = i % 100;
          args = {"1", "13", std::to_string(channel), khz, "1"};
          std::snprintf(sent, sizeof sent, ";FN0;MW0 %02d%011d10    ;FN2;MC0%02d;", channel, hz,
                        channel);
        } else {
          args = {"1", "5", khz};
          std::snprintf(sent, sizeof sent, ";FA%011d;", hz);
        }
        const ChildResult zorvik = run_zorvik(args, station.ser2net.url());
        if (zorvik.exit_status != 0 ||
            zorvik.out != std::string("Command sent to radio = ") + sent || !zorvik.err.empty()) {
          outcome.failures.push_back(std::string(sent) + ": " + how_it_ended(zorvik) + " " +
                                     zorvik.out + " " + zorvik.err);
        }
        const Lines commands = commands_of(sent);
        for (const std::string& c : commands) outcome.expected.push_back(c);
        // Reading the radio's log as it goes keeps its pipe from filling:
        // up to this run's command that names its frequency.
        if (i % 25 == 24)
          station.radio.wait_for_output(commands.size() == 1 ? commands[0] : commands[1]);
      }
      station.ser2net.stop(SIGTERM);
      outcome.report = report_of(station.radio.stop(SIGTERM));
    });
  }
  for (auto& t : threads) t.join();
  for (const Outcome& outcome : outcomes) {
    SCOPED_TRACE(name_of(outcome.form));
    EXPECT_EQ(outcome.failures.size(), 0u)
        << outcome.failures.size() << " runs failed, the first: " << outcome.failures.front();
    EXPECT_EQ(outcome.report.commands, outcome.expected);
  }
}

TEST(Ser2netEndToEnd, ASecondRunFindingThePortHeldThroughoutReportsItBusy) {
  SKIP_WITHOUT_SER2NET();
  // Both forms at once: each waits out its ten seconds.
  const Form forms[] = {Form::raw, Form::rfc2217};
  ChildResult seconds[2];
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      Station station(forms[i]);
      if (!station.ready()) return;
      const auto first = held_zorvik({"1"}, station.ser2net.url());
      if (!first->wait_for_output(menu_prompt)) return;
      seconds[i] = run_zorvik({"1", "2"}, station.ser2net.url());
      seconds[i].out += "\n[the first: " + how_it_ended(first->finish("0\n")) + "]";
    });
  }
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(name_of(forms[i]));
    const ChildResult& second = seconds[i];
    EXPECT_EQ(second.exit_status, 1) << how_it_ended(second) << "\n" << second.out;
    // Turned away whole, the text is echoed as failed, never as sent.
    EXPECT_EQ(second.out.rfind(echo_lead + all_failed(";RX;") + "\n[the first: ", 0), 0u)
        << second.out;
    const std::string url_head = std::string("zorvik: COM1 (") + name_of(forms[i]) + "127.0.0.1:";
    EXPECT_EQ(second.err.rfind(url_head, 0), 0u) << second.err;
    const std::string tail = "): busy: another program is using the port\n";
    EXPECT_TRUE(second.err.size() > tail.size() &&
                second.err.compare(second.err.size() - tail.size(), tail.size(), tail) == 0)
        << second.err;
  }
}

TEST(Ser2netEndToEnd, ARunHoldingThePortWhenSer2netStopsFailsAndSaysSo) {
  SKIP_WITHOUT_SER2NET();
  for (const Form form : {Form::raw, Form::rfc2217}) {
    for (const int signal : {SIGTERM, SIGKILL}) {
      SCOPED_TRACE(std::string(name_of(form)) + (signal == SIGKILL ? " SIGKILL" : " SIGTERM"));
      Station station(form);
      ASSERT_TRUE(station.ready());
      const auto run = held_zorvik({"1"}, station.ser2net.url());
      ASSERT_TRUE(run->wait_for_output(menu_prompt));
      station.ser2net.stop(signal);
      const ChildResult zorvik = run->finish("5\n14111.510\n");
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
  const HeldLoopbackPort closed;
  ASSERT_NE(closed.port(), 0);
  const std::string port = std::to_string(closed.port());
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
