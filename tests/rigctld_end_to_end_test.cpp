// The built zorvik through a real Hamlib rigctld to the built zorvik-radio:
// a radio whose serial port another program (rigctld) holds, reached by
// rigctld:// through rigctld's raw pass-through. And the ways a network
// name can lead to the wrong kind of server: socket:// to rigctld's port,
// rfc2217:// to a raw ser2net port.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "held_run.h"
#include "radio_process.h"
#include "rigctld_process.h"
#include "ser2net_process.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// This is a macro and not a function because GTEST_SKIP returns from the function it stands in,
// which has to be the test body. Use it before a Station is built, so that no radio is started for
// a test that cannot run.
#define SKIP_WITHOUT_RIGCTLD()                                                   \
  if (rigctld_program().empty()) {                                               \
    GTEST_SKIP() << "rigctld (Debian package libhamlib-utils) is not installed"; \
  }

// The virtual radio with rigctld holding its port.
struct Station {
  // rigctld opens the link path, which its constructor needs at once, so the radio must already be
  // up when this initialiser runs.
  explicit Station(const std::vector<std::string>& rigctld_words = {})
      : rigctld(radio.link(), rigctld_words) {}
  ::testing::AssertionResult ready() const {
    if (!radio.started()) return ::testing::AssertionFailure() << "the radio did not start";
    if (!rigctld.started()) {
      // Stopping rigctld is how its printed output is obtained, and stop() is not const while
      // ready() is, hence the cast. The tests assert on this result, so a station that fails here
      // is not used further.
      return ::testing::AssertionFailure() << "rigctld did not start:\n"
                                           << const_cast<RigctldProcess&>(rigctld).stop(SIGTERM);
    }
    return ::testing::AssertionSuccess();
  }
  // The order of these two members matters. The radio is built first, so its link exists when
  // rigctld opens it, and destroyed last, so rigctld lets go of the port before the radio is
  // killed.
  RadioProcess radio;
  RigctldProcess rigctld;
};

ChildResult run_zorvik(const std::vector<std::string>& args, const std::string& com1,
                       bool confirm = false) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", com1}};
  if (confirm) options.environment.push_back({"ZORVIK_CONFIRM", "1"});
  return run_child(zorvik_binary(), options);
}

// What the radio received from zorvik: its log's commands after those
// rigctld sends of its own when it opens the radio, which only read (two
// letters and ';': "ID;", "IF;", "FA;").
Lines after_rigctlds_own(const Lines& commands, std::size_t ours) {
  // With fewer commands than expected something was lost. The whole list then goes back, so the
  // caller's comparison fails and shows it, and the subtraction from end() below cannot pass
  // begin().
  if (commands.size() < ours) return commands;
  for (std::size_t i = 0; i + ours < commands.size(); ++i) {
    // With 5 commands and `ours` 3, indexes 0 and 1 are checked. "ID;" has 3 characters and passes
    // as rigctld's, but "FA00014111510;" has 14, so the uncut list is returned and the comparison
    // fails.
    if (commands[i].size() != 3) return commands;  // not rigctld's: show all
  }
  return Lines(commands.end() - static_cast<std::ptrdiff_t>(ours), commands.end());
}

TEST(RigctldEndToEnd, EveryCommandArrivesWholeThroughRigctldBlanksIncluded) {
  SKIP_WITHOUT_RIGCTLD();
  // Each entry pairs zorvik's arguments with the exact text it must send. 14111.510 kHz becomes
  // 14111510 Hz, padded to the 11 digits 00014111510, and a minus sign before the frequency makes
  // the command FB instead of FA. The channel write stands last because the state checked at the
  // end expects channel 09 to be selected, and the MC045 of an earlier entry would select another.
  const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
      {{"1", "0"}, ";;"},
      {{"1", "1"}, ";VR;"},
      {{"1", "2"}, ";RX;"},
      {{"1", "3"}, ";TX;"},
      {{"1", "4"}, ";FN0;"},
      {{"1", "5", "14111.510"}, ";FA00014111510;"},
      {{"1", "6"}, ";FN1;"},
      {{"1", "7", "-7050"}, ";FB00007050000;AT1;"},
      {{"1", "8", "3"}, ";MD3;"},
      {{"1", "9"}, ";UP;"},
      {{"1", "10"}, ";DN;"},
      {{"1", "11"}, ";LK1;"},
      {{"1", "12"}, ";LK0;"},
      {{"1", "14"}, ";FN2;"},
      {{"1", "15"}, ";RT1;"},
      {{"1", "16"}, ";RT0;"},
      {{"1", "17"}, ";RU;"},
      {{"1", "18"}, ";RD;"},
      {{"1", "19"}, ";RC;"},
      {{"1", "20"}, ";FN0;SP1;"},
      {{"1", "21"}, ";FN0;SP0;"},
      {{"1", "22"}, ";SC1;"},
      {{"1", "23"}, ";SC0;"},
      {{"1", "24"}, ";XT1;"},
      {{"1", "25"}, ";XT0;"},
      {{"1", "26", "45"}, ";FN2;MC045;"},
      {{"1", "27"}, ";;"},
      {{"1", "28"}, ";;"},
      {{"1", "29"}, ";;"},
      {{"1", "30"}, ";;"},
      {{"1", "31"}, ";;"},
      {{"1", "32"}, ";;"},
      {{"1", "33"}, ";;"},
      {{"1", "34"}, ";;"},
      {{"1", "35"}, ";;"},
      {{"1", "36"}, ";AT1;"},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;"},
  };
  // One station serves all the runs, so their commands gather in one log in the order sent, and
  // the radio's state carries over from run to run.
  Station station;
  ASSERT_TRUE(station.ready());
  Lines expected;
  for (const auto& [args, sent] : runs) {
    SCOPED_TRACE(args[1]);
    const ChildResult zorvik = run_zorvik(args, station.rigctld.url());
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
    // The output is compared whole: it ends with the text sent, without a newline.
    EXPECT_EQ(zorvik.out, "Command sent to radio = " + sent);
    EXPECT_EQ(zorvik.err, "");
    // The leading ";" counts as a command of its own: ";FN0;SP1;" adds ";", "FN0;" and "SP1;".
    for (const std::string& c : commands_of(sent)) expected.push_back(c);
  }
  // rigctld goes first, so nothing more can come from it when the radio is stopped and its log is
  // read.
  station.rigctld.stop(SIGTERM);
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  EXPECT_EQ(after_rigctlds_own(report.commands, expected.size()), expected) << report.output;
  // The blank after MW0 and the four before the ";" must come through unchanged; a trimmed text
  // would give another log line.
  EXPECT_TRUE(contains(report.log, "MW0 090001411151010    ;  channel 09 = 14111.510 kHz LSB"))
      << report.output;
  for (const char* line : {"VFO A: 14111.510 kHz", "VFO B: 7050.000 kHz",
                           "channel 09: 14111.510 kHz LSB", "mode: LSB", "selected channel: 09"}) {
    EXPECT_TRUE(contains(report.state, line)) << line << "\n" << report.output;
  }
}

TEST(RigctldEndToEnd, AChannelWrittenThroughRigctldIsTheOneRigctlReadsBack) {
  SKIP_WITHOUT_RIGCTLD();
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  // rigctld answers its clients' reads from what it last read of the radio
  // for 500 ms (Hamlib 4.5.4's cache), which a text through its raw
  // pass-through does not change: without the cache, the read is of the
  // radio.
  Station station({"--set-conf=cache_timeout=0"});
  ASSERT_TRUE(station.ready());
  const ChildResult zorvik = run_zorvik({"1", "13", "9", "14111.510", "1"}, station.rigctld.url());
  EXPECT_EQ(zorvik.exit_status, 0) << zorvik.err;
  EXPECT_EQ(zorvik.out, "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;");
  // Hamlib's network client, through the same rigctld: the frequency and
  // the mode. (Hamlib 4.5.4's TS-440 driver reads the memory channel from
  // the wrong place of the IF answer, so the channel is read back with
  // zorvik's own status, through the same rigctld.)
  // Its first client of a radio in memory mode is told VFO A's frequency
  // when it asks within about a second of rigctld's start (Hamlib 4.5.4,
  // measured: 14000000, then 14111510 on every later one), so a second
  // client reads.
  ChildOptions options;
  options.args = {"-m", "2", "-r", "127.0.0.1:" + std::to_string(station.rigctld.port()), "f", "m"};
  const ChildResult first = run_child(rigctl, options);
  EXPECT_EQ(first.exit_status, 0) << first.err;
  const ChildResult read = run_child(rigctl, options);
  EXPECT_EQ(read.exit_status, 0) << read.err;
  EXPECT_EQ(read.out.rfind("14111510\nLSB\n", 0), 0u) << read.out;
  const ChildResult status = run_zorvik({"--status", "1"}, station.rigctld.url());
  EXPECT_EQ(status.exit_status, 0) << status.err;
  EXPECT_NE(status.out.find("function=memory\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("channel=9\n"), std::string::npos) << status.out;
  station.rigctld.stop(SIGTERM);
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  EXPECT_TRUE(contains(report.state, "channel 09: 14111.510 kHz LSB")) << report.output;
}

TEST(RigctldEndToEnd, ConfirmedCommandsAreAnsweredThroughRigctld) {
  SKIP_WITHOUT_RIGCTLD();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } runs[] = {
      {{"1", "5", "14111.510"}, 0, ""},
      {{"1", "13", "9", "14111.510", "1"}, 0, ""},
      {{"1", "7", "-7050"}, 0, ""},
      // A setting reads nothing back, so the radio's "?;" to it stays with
      // rigctld: the state read back shows the command was not carried out.
      {{"1", "8", "9"}, 3, "not confirmed: the radio reports mode LSB, not 9\n"},
  };
  Station station;
  ASSERT_TRUE(station.ready());
  for (const auto& run : runs) {
    SCOPED_TRACE(run.args[1]);
    const ChildResult zorvik = run_zorvik(run.args, station.rigctld.url(), true);
    EXPECT_EQ(zorvik.exit_status, run.status) << how_it_ended(zorvik) << "\n" << zorvik.err;
    const std::string& err = zorvik.err;
    EXPECT_TRUE(err.size() >= run.err.size() &&
                err.compare(err.size() - run.err.size(), run.err.size(), run.err) == 0)
        << err;
  }
}

// rigctld with -o (VFO mode) echoes each request with its VFO first
// ("send_cmd_rx: currVFO ..."): its replies are read alike.
TEST(RigctldEndToEnd, ARigctldInVfoModeIsReadAlike) {
  SKIP_WITHOUT_RIGCTLD();
  Station station({"-o"});
  ASSERT_TRUE(station.ready());
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    const ChildResult zorvik = run_zorvik({"1", "5", "14111.510"}, station.rigctld.url(), confirm);
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_EQ(zorvik.out, echo_lead + ";FA00014111510;");
  }
}

TEST(RigctldEndToEnd, ARefusalIsReportedWithItsMeaningAndStatusOne) {
  SKIP_WITHOUT_RIGCTLD();
  // A rigctld that wants a password refuses every request of a client that
  // gave none.
  Station station({"-A", "zorvik-test-secret"});
  ASSERT_TRUE(station.ready());
  const ChildResult zorvik = run_zorvik({"1", "5", "14111.510"}, station.rigctld.url());
  EXPECT_EQ(zorvik.exit_status, 1);
  // None of it went: rigctld did not answer RPRT 0.
  EXPECT_EQ(zorvik.out, echo_lead + all_failed(";FA00014111510;"));
  EXPECT_EQ(zorvik.err, "zorvik: COM1 (" + station.rigctld.url() +
                            "): cannot send: rigctld: RPRT -19 (a security error: rigctld wants "
                            "a password)\n");
  station.rigctld.stop(SIGTERM);
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  EXPECT_FALSE(contains(report.commands, "FA00014111510;")) << report.output;
}

// Runs at once through a rigctld whose read timeout (2.5 s) is longer than
// a text's bound: a setting reads nothing back, so none waits it. Whatever
// the load, a run that says the radio did not get its text (1) is right,
// and a text reaches the radio at most once.
TEST(RigctldEndToEnd, RunsAtOnceThroughASlowReadingRigctldAreToldTheTruth) {
  SKIP_WITHOUT_RIGCTLD();
  Station station({"--set-conf=timeout=2500"});
  ASSERT_TRUE(station.ready());
  constexpr std::size_t runs = 20;
  std::vector<std::string> texts;
  std::vector<ChildResult> results(runs);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "FA%011zu;", (14101 + i) * 1000);
    texts.push_back(text);
    threads.emplace_back([&, i] {
      results[i] = run_zorvik({"1", "5", std::to_string(14101 + i)}, station.rigctld.url());
    });
  }
  for (std::thread& t : threads) t.join();
  station.rigctld.stop(SIGTERM);
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  for (std::size_t i = 0; i < runs; ++i) {
    SCOPED_TRACE(texts[i]);
    const auto arrived = std::count(report.commands.begin(), report.commands.end(), texts[i]);
    EXPECT_LE(arrived, 1);
    const int status = results[i].exit_status;
    if (status == 0) {
      EXPECT_EQ(arrived, 1) << report.output;
    } else if (status == 1) {
      EXPECT_EQ(arrived, 0) << results[i].err;
    }
    EXPECT_TRUE(status == 0 || status == 1 || status == 3) << how_it_ended(results[i]);
  }
}

TEST(RigctldEndToEnd, RigctldStoppedMidRunFailsTheRunWithStatusOne) {
  SKIP_WITHOUT_RIGCTLD();
  // SIGTERM lets rigctld shut down in its own way and SIGKILL does not; zorvik must report both as
  // a closed connection. Each signal needs a fresh station, since the last one has lost its
  // rigctld.
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    Station station;
    ASSERT_TRUE(station.ready());
    HeldRun run(zorvik_binary(), {"1"}, {{"ZORVIK_COM1", station.rigctld.url()}});
    // At this prompt zorvik waits for input, so rigctld can be stopped at a known point, before
    // the command is chosen and sent.
    ASSERT_TRUE(run.wait_for_output("Make your selection: "));
    station.rigctld.stop(signal);
    const ChildResult zorvik = run.finish("5\n14111.510\n");
    EXPECT_FALSE(zorvik.timed_out);
    EXPECT_EQ(zorvik.signal, 0) << "no SIGPIPE or other signal ends it";
    EXPECT_EQ(zorvik.exit_status, 1) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_NE(zorvik.err.find("rigctld closed the connection"), std::string::npos) << zorvik.err;
    const RadioReport report = report_of(station.radio.stop(SIGTERM));
    EXPECT_FALSE(contains(report.commands, "FA00014111510;")) << report.output;
  }
}

TEST(RigctldEndToEnd, ARigctldThatStopsAnsweringMayStillPassTheTextAfterTheSendBound) {
  SKIP_WITHOUT_RIGCTLD();
  Station station;
  ASSERT_TRUE(station.ready());
  HeldRun run(zorvik_binary(), {"1"}, {{"ZORVIK_COM1", station.rigctld.url()}});
  ASSERT_TRUE(run.wait_for_output("Make your selection: "));
  station.rigctld.signal(SIGSTOP);
  const ChildResult zorvik = run.finish("5\n14111.510\n");
  station.rigctld.signal(SIGCONT);
  EXPECT_FALSE(zorvik.timed_out);
  // rigctld took the request and said nothing: the text may have reached
  // the radio, and a retry may repeat it (3), the echo showing it as sent.
  EXPECT_EQ(zorvik.exit_status, 3) << how_it_ended(zorvik) << "\n" << zorvik.err;
  EXPECT_NE(zorvik.out.find("Command sent to radio = ;FA00014111510;"), std::string::npos)
      << zorvik.out;
  // Within what was left of the text's deadline (2032 ms) when the text
  // went to rigctld.
  const std::string head =
      "the text may have reached the radio, and a retry may repeat it: rigctld took the request "
      "and gave no RPRT within ";
  const std::size_t said = zorvik.err.find(head);
  ASSERT_NE(said, std::string::npos) << zorvik.err;
  EXPECT_NE(zorvik.err.find(" ms\n", said), std::string::npos) << zorvik.err;
  const int waited = std::stoi(zorvik.err.substr(said + head.size()));
  EXPECT_GT(waited, 0) << zorvik.err;
  EXPECT_LE(waited, 2032) << zorvik.err;
  // And so it does: rigctld, going on, reads the request it had been sent.
  EXPECT_TRUE(station.radio.wait_for_output("FA00014111510;  VFO A = 14111.510 kHz"));
}

// The request each text goes in, as rigctld read it (its trace at -vvvvv:
// "rigctl(d): W VFO WORD COUNT"), and no read of rigctld's timed out.
TEST(RigctldEndToEnd, ASettingIsARequestThatReadsNothingBackWhateverItsBytes) {
  SKIP_WITHOUT_RIGCTLD();
  const struct {
    std::vector<std::string> args;
    std::string request;
  } runs[] = {
      {{"1", "5", "14111.510"}, "W 'currVFO' ';FA00014111510;' '0' ''"},
      // Its blanks as rigctld's byte escapes, the list ended inside the word.
      {{"1", "13", "9", "14111.510", "1"},
       "W 'currVFO' "
       "'\\0x3B\\0x46\\0x4E\\0x30\\0x3B\\0x4D\\0x57\\0x30\\0x20\\0x30\\0x39\\0x30\\0x30\\0x30"
       "\\0x31\\0x34\\0x31\\0x31\\0x31\\0x35\\0x31\\0x30\\0x31\\0x30\\0x20\\0x20\\0x20\\0x20"
       "\\0x3B\\0x46\\0x4E\\0x32\\0x3B\\0x4D\\0x43\\0x30\\0x30\\0x39\\0x3B\\;' '0' ''"},
  };
  Station station({"-vvvvv"});
  ASSERT_TRUE(station.ready());
  for (const auto& run : runs) {
    const ChildResult zorvik = run_zorvik(run.args, station.rigctld.url());
    EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
  }
  const std::string log = station.rigctld.stop(SIGTERM);
  std::vector<std::string> requests;
  for (std::size_t at = 0; (at = log.find("rigctl(d): ", at)) != std::string::npos;) {
    at += 11;
    requests.push_back(log.substr(at, log.find('\n', at) - at));
  }
  std::vector<std::string> expected;
  for (const auto& run : runs) expected.push_back(run.request);
  EXPECT_EQ(requests, expected);
  EXPECT_EQ(log.find("Timed out"), std::string::npos) << "a read of rigctld's waited its timeout";
  const RadioReport report = report_of(station.radio.stop(SIGTERM));
  for (const char* command : {"FA00014111510;", "MW0 090001411151010    ;", "MC009;"}) {
    EXPECT_TRUE(contains(report.commands, command)) << command << "\n" << report.output;
  }
}

// A listener on 127.0.0.1:`port`, or -1 when the port is taken.
int listen_on(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  // Lets bind succeed while old connections on the port are still in TIME_WAIT. The caller closes
  // the descriptor that is returned.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(RigctldEndToEnd, SocketToRigctldsOrFlrigsPortSendsNothingAndFails) {
  const struct {
    int port;
    std::string problem;
  } cases[] = {
      {4532, "that is rigctld's port: use rigctld://HOST:PORT"},
      {12345,
       "that is flrig's port: flrig takes no radio text; let rigctld or ser2net serve the radio, "
       "or close flrig and use the serial port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    // Where the port is free here, something listens on it, which must
    // never see a connection.
    const int listener = listen_on(c.port);
    const std::string name = "socket://127.0.0.1:" + std::to_string(c.port);
    const ChildResult zorvik = run_zorvik({"1", "6"}, name);
    EXPECT_EQ(zorvik.exit_status, 1);
    EXPECT_EQ(zorvik.err, "zorvik: COM1 (" + name + "): " + c.problem + "\n");
    EXPECT_EQ(zorvik.out.rfind("Command sent to radio = ;Error sending: ;\n", 0), 0u) << zorvik.out;
    // When another program holds the port there is no listener to ask, and only zorvik's own
    // output is judged.
    if (listener >= 0) {
      pollfd p{listener, POLLIN, 0};
      // A connection waiting to be accepted makes a listening socket readable. zorvik has already
      // exited, so a poll without waiting is enough.
      EXPECT_EQ(poll(&p, 1, 0), 0) << "a connection was made";
      close(listener);
    }
  }
}

TEST(RigctldEndToEnd, Rfc2217ToARawSer2netPortSendsTheRadioNothing) {
  if (ser2net_program().empty()) GTEST_SKIP() << "ser2net is not installed";
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  Ser2netProcess ser2net(radio.link(), Ser2netProcess::Form::raw, "4800n81");
  ASSERT_TRUE(ser2net.started()) << ser2net.configuration();
  const std::string name = "rfc2217://127.0.0.1:" + std::to_string(ser2net.port());
  const ChildResult zorvik = run_zorvik({"1", "5", "14111.510"}, name);
  EXPECT_EQ(zorvik.exit_status, 1);
  EXPECT_EQ(zorvik.err, "zorvik: COM1 (" + name +
                            "): not an RFC 2217 server: it did not negotiate telnet within 2000 "
                            "ms; socket:// is for a raw serial server\n");
  ser2net.stop(SIGTERM);
  const RadioReport report = report_of(radio.stop(SIGTERM));
  // ser2net sends no commands of its own, so the log must be empty and needs no
  // after_rigctlds_own.
  EXPECT_EQ(report.commands, Lines{}) << report.output;
  // 0xff is telnet's IAC, the byte that opens its commands. A raw port passes bytes on as they
  // are, so negotiation sent through it would show up here.
  EXPECT_EQ(report.output.find('\xff'), std::string::npos) << "telnet bytes reached the radio";
}

}  // namespace
}  // namespace zorvik::test_support
