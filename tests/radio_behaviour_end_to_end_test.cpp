// The built zorvik-radio in the situations a client under test may put it
// in: standard streams closed, a log nobody reads, a radio switched off, one
// that answers late, one in auto information mode, and a second radio asked
// for a link the first one holds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "radio_process.h"

namespace zorvik::test_support {
namespace {

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text)) {
    if (l == line) return true;
  }
  return false;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string fa_answer(unsigned long long hz) {
  char text[32];
  std::snprintf(text, sizeof text, "FA%011llu;", hz);
  return text;
}

// The IF answer (and frame) with VFO A in use on `hz` in `mode`, all else
// as the radio starts.
std::string if_frame(unsigned long long hz, int mode) {
  char text[64];
  std::snprintf(text, sizeof text, "IF%011llu     +0000000000%d000    ;", hz, mode);
  return text;
}

std::string readlink_text(const std::string& path) {
  char target[256] = {};
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

TEST(VirtualRadio, ServesWithItsStandardStreamsClosed) {
  const struct {
    RadioOutput output;
    const char* name;
  } cases[] = {
      {RadioOutput::closed, "standard output and error closed"},
      {RadioOutput::all_closed, "standard input, output and error closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RadioProcess radio({}, c.output);
    ASSERT_TRUE(radio.started());
    EXPECT_EQ(radio.device().rfind("/dev/pts/", 0), 0u) << radio.device();
    EXPECT_EQ(radio.ask("FA00014111510;FA;", "FA00014111510;"), "FA00014111510;");
    // A second client, after the first one's hang-up.
    EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
    radio.stop(SIGTERM);
    EXPECT_EQ(radio.exit_status(), 0);
    struct stat st {};
    EXPECT_NE(lstat(radio.link().c_str(), &st), 0) << "the link is removed on exit";
  }
}

constexpr int filling_batches = 100;
constexpr int steps_per_batch = 100;

// Sends the radio many commands in batches, each checked by its answer, so
// its log (a line each) comes to far more than the output pipe and the
// radio's own queue hold together.
void fill_the_log(RadioProcess& radio) {
  unsigned long long hz = 14'000'000;
  for (int batch = 0; batch < filling_batches; ++batch) {
    hz += 10 * steps_per_batch;
    const std::string answer = fa_answer(hz);
    ASSERT_EQ(radio.ask(repeated("UP;", steps_per_batch) + "FA;", answer), answer)
        << "batch " << batch;
  }
  // The log went into the pipe until it was full, and nothing read it.
  int unread = 0;
  ASSERT_EQ(ioctl(radio.output_pipe(), FIONREAD, &unread), 0);
  EXPECT_GT(unread, 32 * 1024);
}

TEST(VirtualRadio, KeepsServingAndEndsOnASignalWhileNobodyReadsItsLog) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    RadioProcess radio({}, RadioOutput::unread);
    ASSERT_TRUE(radio.started());
    fill_the_log(radio);
    // Still serving, with the pipe full.
    EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
    radio.stop(signal);
    EXPECT_EQ(radio.exit_status(), 0) << "ended by itself within the bounded wait";
  }
}

TEST(VirtualRadio, SaysHowManyLogLinesItDroppedOnceItsLogIsReadAgain) {
  RadioProcess radio({}, RadioOutput::unread);
  ASSERT_TRUE(radio.started());
  fill_the_log(radio);
  ASSERT_TRUE(radio.wait_for_output("zorvik-radio: log full; "));
  // The log goes on after the report.
  EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
  ASSERT_TRUE(radio.wait_for_output("ID;  identity: TS-440 (answer ID004;)\n"));
  const std::string output = radio.stop(SIGTERM);
  EXPECT_EQ(radio.exit_status(), 0);

  // Every command is either in the log or counted as dropped, and the
  // lines in the log are in order.
  int logged = 0;
  unsigned long dropped = 0;
  int reports = 0;
  for (const std::string& line : lines_of(output)) {
    const std::string report = "zorvik-radio: log full; ";
    if (line.rfind(report, 0) == 0) {
      ++reports;
      const std::string rest = line.substr(report.size());
      EXPECT_EQ(rest.substr(rest.find(' ')), " line(s) dropped") << line;
      dropped += std::strtoul(rest.c_str(), nullptr, 10);
    } else if (line.rfind("UP;  ", 0) == 0 || line.rfind("FA;  ", 0) == 0) {
      ++logged;
    }
  }
  EXPECT_GE(reports, 1);
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(static_cast<unsigned long>(logged) + dropped,
            static_cast<unsigned long>(filling_batches * (steps_per_batch + 1)));
}

TEST(VirtualRadio, SwitchedOffLogsCommandsButNeitherCarriesThemOutNorAnswers) {
  RadioProcess radio({"--off"});
  ASSERT_TRUE(radio.started());
  {
    RadioClient client(radio.link());
    ASSERT_EQ(client.problem(), "");
    ASSERT_TRUE(client.send("ID;FA;FA00014111510;TX;IF;XX;"));
    // Once its log shows the last command, any answer would be on the line
    // already: it is sent before the line is logged.
    ASSERT_TRUE(radio.wait_for_output("XX;  the radio is off"));
    EXPECT_EQ(client.read("", 1000), "");
  }
  const std::string output = radio.stop(SIGTERM);
  EXPECT_EQ(radio.exit_status(), 0);
  for (const char* command : {"ID;", "FA;", "FA00014111510;", "TX;", "IF;", "XX;"}) {
    EXPECT_TRUE(has_line(
        output, std::string(command) + "  the radio is off: not carried out, not answered"))
        << command << " in:\n"
        << output;
  }
  EXPECT_TRUE(has_line(output, "VFO A: 14000.000 kHz")) << output;
  EXPECT_TRUE(has_line(output, "transmitting: no")) << output;
}

TEST(VirtualRadio, SendsEachAnswerItsDelayAfterTheCommand) {
  constexpr int delay_ms = 1500;
  RadioProcess radio({"--answer-delay", std::to_string(delay_ms)});
  ASSERT_TRUE(radio.started());
  {
    RadioClient client(radio.link());
    ASSERT_EQ(client.problem(), "");
    const long long sent_at = now_ms();
    ASSERT_TRUE(client.send("FA00014111510;FA;MD;XX;ID;"));
    const std::string early = client.read("", 300);
    // Only a test held up for longer than the delay may see answers here.
    EXPECT_TRUE(early.empty() || now_ms() - sent_at >= delay_ms) << early;
    const std::string answers = early + client.read("ID004;", 10 * delay_ms);
    const long long answered_at = now_ms();
    // All in order, the setting carried out before the query that reads it.
    EXPECT_EQ(answers, "FA00014111510;MD2;?;ID004;");
    EXPECT_GE(answered_at - sent_at, delay_ms);
  }
  // An answer still to come when its client closes is dropped, as the
  // port is closed; the next client starts clean.
  EXPECT_EQ(radio.ask("FA;", ""), "");
  EXPECT_TRUE(radio.wait_for_output("(port closed with 14 answer character(s) unread; dropped)"));
  EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
  const std::string output = radio.stop(SIGTERM);
  EXPECT_EQ(radio.exit_status(), 0);
  EXPECT_TRUE(has_line(output, "VFO A: 14111.510 kHz")) << output;
}

TEST(VirtualRadio, InAutoInformationModeSendsItsOwnIfFrames) {
  struct Exchange {
    std::string sent;
    std::string answers;  // what comes back, frames included
  };
  const struct {
    std::vector<std::string> words;
    std::vector<Exchange> exchanges;
  } cases[] = {
      {{"--auto-info"},
       {
           {"FA00014111510;ID;", if_frame(14'111'510, 2) + "ID004;"},
           {"FA;", if_frame(14'111'510, 2) + "FA00014111510;"},
           {"FB;", if_frame(14'111'510, 2) + "FB00007000000;"},
           {"MD3;ID;", if_frame(14'111'510, 3) + "ID004;"},
           {"MD;", if_frame(14'111'510, 3) + "MD3;"},
           // Queries other than FA, FB and MD, commands that change
           // nothing, and refused ones bring no frame.
           {"IF;ID;", if_frame(14'111'510, 3) + "ID004;"},
           {"RX;FA00014111510;XX;ID;", "?;ID004;"},
           {"AI;", "AI1;"},
           {"AI0;FA00007050000;FA;", "FA00007050000;"},
           {"AI;", "AI0;"},
           {"AI1;ID;", if_frame(7'050'000, 3) + "ID004;"},
       }},
      {{},
       {
           {"FA00014111510;FA;", "FA00014111510;"},
           {"AI;", "AI0;"},
           {"AI1;FA;", if_frame(14'111'510, 2) + if_frame(14'111'510, 2) + "FA00014111510;"},
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(no words)" : c.words.front());
    RadioProcess radio(c.words);
    ASSERT_TRUE(radio.started());
    for (const Exchange& exchange : c.exchanges) {
      EXPECT_EQ(radio.ask(exchange.sent, exchange.answers), exchange.answers) << exchange.sent;
    }
    radio.stop(SIGTERM);
    EXPECT_EQ(radio.exit_status(), 0);
  }
}

TEST(VirtualRadio, RefusesALinkThatLeadsToARadioInUse) {
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  ChildOptions second;
  second.args = {"--link", radio.link()};
  second.timeout_ms = 10000;
  const ChildResult refused = run_child(zorvik_radio_binary(), second);
  EXPECT_EQ(refused.exit_status, 1) << how_it_ended(refused);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "zorvik-radio: " + radio.link() + " already leads to " + radio.device() +
                             ", a pseudo-terminal in use (another radio's port?); not replaced\n");
  // The first radio keeps its link and serves on.
  EXPECT_EQ(readlink_text(radio.link()), radio.device());
  EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
  radio.stop(SIGTERM);
  EXPECT_EQ(radio.exit_status(), 0);
}

TEST(VirtualRadio, LeavesALinkThatIsNoLongerItsOwnAtExit) {
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  // Someone puts a link of their own in its place.
  ASSERT_EQ(unlink(radio.link().c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", radio.link().c_str()), 0);
  radio.stop(SIGTERM);
  EXPECT_EQ(radio.exit_status(), 0);
  EXPECT_EQ(readlink_text(radio.link()), "/dev/null");
}

}  // namespace
}  // namespace zorvik::test_support
