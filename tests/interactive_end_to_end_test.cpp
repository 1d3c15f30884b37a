// The interactive use of the built program: replies on a pipe with the exact
// screens, and a session on a real terminal answered as a person would.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "child_process.h"
#include "expected_screens.h"
#include "pseudo_terminal.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

ChildResult zorvik(const PseudoTerminal& radio, std::vector<std::string> args, std::string input) {
  ChildOptions options;
  options.args = std::move(args);
  options.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_COM2", radio.path()}};
  options.input = std::move(input);
  return run_child(zorvik_binary(), options);
}

const char* const port_prompt = "Enter COM port # 1-4: ";
const char* const frequency_prompt = "Enter desired frequency in Khz i.e. 14111.510: ";
const char* const mode_screen =
    "\n\n1- LSB\n2- USB\n3- CW\n4- FM\n5- AM\n6- FSK\n\nEnter desired mode number 1-6: ";

TEST(PipedReplies, ExactScreensThroughToTheRadio) {
  const std::string menu = menu_screen;
  const std::string help = help_screen;
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    const char* sent;
  } cases[] = {
      // No clear sequences: standard output is not a terminal.
      {{}, "1\n2\n", port_prompt + menu + "Command sent to radio = ;RX;", ";RX;"},
      {{},
       "5\n0\n2\n3\n",
       std::string(port_prompt) + port_prompt + port_prompt + menu + "Command sent to radio = ;TX;",
       ";TX;"},
      {{},
       "1 5\n14111.510\n",
       port_prompt + menu + frequency_prompt + "Command sent to radio = ;FA00014111510;",
       ";FA00014111510;"},
      {{}, "2x\n", port_prompt + menu + "Command sent to radio = ;;", ";;"},
      {{"1"}, "99\nok\n2\n", menu + help + menu + "Command sent to radio = ;RX;", ";RX;"},
      {{"1"},
       "37\n1\n-1\n1\n3\n",
       menu + help + menu + help + menu + "Command sent to radio = ;TX;",
       ";TX;"},
      {{"1"}, "123\n", menu + "Command sent to radio = ;LK0;", ";LK0;"},  // 12; the 3 is left
      {{"1"}, "-12\n9\n", menu + help + menu + "Command sent to radio = ;UP;", ";UP;"},
      {{"1"},
       "99\n1 5\n7050\n",
       menu + help + menu + frequency_prompt + "Command sent to radio = ;FA00007050000;",
       ";FA00007050000;"},
      {{"1"}, "x\n", menu + "Command sent to radio = ;;", ";;"},
      {{"1"}, "99\n\n\n  \n1\n4\n", menu + help + menu + "Command sent to radio = ;FN0;", ";FN0;"},
      {{"1", "8"},
       "7\n-2\n3\n",
       std::string(mode_screen) + "Enter desired mode number 1-6: Enter desired mode number "
                                  "1-6: Command sent to radio = ;MD3;",
       ";MD3;"},
      {{"1", "13", "9"},
       "14111.510\n1\n",
       frequency_prompt + std::string(mode_screen) +
           "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;",
       ";FN0;MW0 090001411151010    ;FN2;MC009;"},
      {{"1", "26"},
       "7\n",
       "Enter desired channel number 0-99: Command sent to radio = ;FN2;MC007;",
       ";FN2;MC007;"},
      // An exponent mark with no exponent is read with the number: the mode
      // prompt gets the 2 after it.
      {{"1", "13", "9"},
       "1e 2\n",
       frequency_prompt + std::string(mode_screen) +
           "Command sent to radio = ;FN0;MW0 090000000100020    ;FN2;MC009;",
       ";FN0;MW0 090000000100020    ;FN2;MC009;"},
      {{"1", "13", "9"},
       "1.5e- 3\n",
       frequency_prompt + std::string(mode_screen) +
           "Command sent to radio = ;FN0;MW0 090000000150030    ;FN2;MC009;",
       ";FN0;MW0 090000000150030    ;FN2;MC009;"},
      // A number no 16-bit field holds is out of range at the port and mode
      // prompts, as 5 or 7 is: asked again, never wrapped (65537 is not COM1).
      {{},
       "32768\n1\n2\n",
       std::string(port_prompt) + port_prompt + menu + "Command sent to radio = ;RX;",
       ";RX;"},
      {{},
       "65537\n1" + std::string(300, '0') + "\n2\n2\n",
       std::string(port_prompt) + port_prompt + port_prompt + menu + "Command sent to radio = ;RX;",
       ";RX;"},
      {{"1", "8"},
       "99999\n1\n",
       std::string(mode_screen) + "Enter desired mode number 1-6: Command sent to radio = ;MD1;",
       ";MD1;"},
      {{"1", "13", "9", "7050"},
       "-65538\n65542\n2\n",
       std::string(mode_screen) + "Enter desired mode number 1-6: Enter desired mode number 1-6: "
                                  "Command sent to radio = ;FN0;MW0 090000705000020    ;FN2;MC009;",
       ";FN0;MW0 090000705000020    ;FN2;MC009;"},
  };
  PseudoTerminal radio;
  for (const auto& c : cases) {
    const ChildResult r = zorvik(radio, c.args, c.input);
    EXPECT_EQ(r.exit_status, 0) << c.input;
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, "") << c.input;
    EXPECT_EQ(radio.received(), c.sent) << c.input;
  }
}

TEST(PipedReplies, TheEndOfInputAtAnyPromptSendsNothing) {
  const struct {
    std::vector<std::string> args;
    const char* input;
  } cases[] = {
      {{}, ""},
      {{}, "9\n"},
      {{}, "abc\n"},
      {{"1"}, ""},
      {{"1"}, "99\n"},
      {{"1"}, "99\n1\n"},
      {{"1", "5"}, "\n"},
      {{"1", "7"}, ""},
      {{"1", "8"}, "9\n"},
      {{"1", "26"}, ""},
      {{"1", "13", "9"}, "7050\n"},
  };
  PseudoTerminal radio;
  for (const auto& c : cases) {
    const ChildResult r = zorvik(radio, c.args, c.input);
    EXPECT_EQ(r.exit_status, 1) << c.input;
    EXPECT_EQ(r.err, "zorvik: input ended; nothing sent to the radio\n") << c.input;
    EXPECT_EQ(r.out.find("Command sent"), std::string::npos) << c.input;
    EXPECT_EQ(radio.received(), "") << c.input;
  }
}

TEST(PipedReplies, AFrequencyReplyThatIsNotANumberSendsNothing) {
  PseudoTerminal radio;
  const ChildResult r = zorvik(radio, {"1", "5"}, "fourteen\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, frequency_prompt);
  EXPECT_EQ(r.err, "zorvik: that is not a frequency; nothing sent to the radio\n");
  EXPECT_EQ(radio.received(), "");
}

// The program on a pseudo-terminal of its own as its controlling terminal,
// answered by a "person" who waits to see each prompt before typing.
class Session {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // The terminal is an xterm unless `environment` says otherwise: the
  // screen is cleared the way its terminfo entry says. The variables named
  // in `unset` are taken out (by env(1) on the way). The program is given
  // the words `args`.
  explicit Session(const std::string& radio_path, Environment environment = {},
                   const std::vector<std::string>& unset = {},
                   const std::vector<std::string>& args = {}) {
    environment.insert(environment.begin(), {{"ZORVIK_COM1", radio_path}, {"TERM", "xterm"}});
    std::vector<std::string> words;
    for (const auto& name : unset) words.insert(words.end(), {"-u", name});
    words.push_back(zorvik_binary());
    words.insert(words.end(), args.begin(), args.end());
    const bool plain = unset.empty() && args.empty();
    const GuardedExec command(plain ? zorvik_binary() : "/usr/bin/env",
                              plain ? std::vector<std::string>{} : words, environment);
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) command.exec();
  }
  ~Session() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(terminal_);
  }

  // Reads the screen until `text` has appeared after what was already
  // consumed; returns everything up to and including it. Empty on time-out.
  std::string wait_for(const std::string& text, int timeout_ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const std::size_t at = screen_.find(text);
      if (at != std::string::npos) {
        std::string seen = screen_.substr(0, at + text.size());
        screen_.erase(0, at + text.size());
        return seen;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return {};
      pollfd p{terminal_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(terminal_, buffer, sizeof buffer);
      if (n <= 0) return {};
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // A person typing a reply and pressing Enter.
  void type(const std::string& keys) {
    const std::string line = keys + "\r";
    ASSERT_EQ(write(terminal_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  int exit_status() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int terminal_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string screen_;
};

// xterm's clear in terminfo.
const std::string clear_screen = "\x1b[H\x1b[2J";

TEST(RealTerminal, AnOperatorSetsTheFrequencyFromTheKeypad) {
  PseudoTerminal radio;
  Session session(radio.path());

  const std::string first = session.wait_for(port_prompt);
  ASSERT_FALSE(first.empty()) << "no port prompt";
  EXPECT_EQ(first, clear_screen + port_prompt);
  session.type("1");

  const std::string menu = session.wait_for("Make your selection: ");
  ASSERT_FALSE(menu.empty()) << "no menu";
  EXPECT_EQ(
      menu, "1\r\n" + clear_screen + [] {
        std::string m = menu_screen;
        std::string crlf;
        for (char c : m) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
      }());
  session.type("5");

  const std::string frequency = session.wait_for(frequency_prompt);
  EXPECT_EQ(frequency, std::string("5\r\n") + frequency_prompt);
  session.type("14111.510");

  EXPECT_FALSE(session.wait_for("Command sent to radio = ;FA00014111510;").empty());
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_EQ(radio.received(), ";FA00014111510;");
}

TEST(RealTerminal, TheHelpPageIsShownOnAClearedScreen) {
  PseudoTerminal radio;
  Session session(radio.path());
  ASSERT_FALSE(session.wait_for(port_prompt).empty());
  session.type("7");  // out of range: asked again on a cleared screen
  EXPECT_EQ(session.wait_for(port_prompt), "7\r\n" + clear_screen + port_prompt);
  session.type("1");
  ASSERT_FALSE(session.wait_for("Make your selection: ").empty());
  session.type("99");
  const std::string help = session.wait_for("Press 1 to return to the MAIN MENU: ");
  EXPECT_EQ(help.rfind("99\r\n" + clear_screen + "This program was written", 0), 0u) << help;
  session.type("1");
  EXPECT_EQ(session.wait_for(clear_screen + "                     ZORVIK"),
            "1\r\n" + clear_screen + "                     ZORVIK");
  ASSERT_FALSE(session.wait_for("Make your selection: ").empty());
  session.type("2");
  EXPECT_FALSE(session.wait_for("Command sent to radio = ;RX;").empty());
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_EQ(radio.received(), ";RX;");
}

TEST(RealTerminal, TheReasonAPortIsUnusableIsTheLastThingOnTheScreen) {
  const std::string missing = "/nonexistent/radio";
  Session session(missing);
  ASSERT_FALSE(session.wait_for(port_prompt).empty());
  session.type("1");
  // Reported as soon as the port is known, and again right after the clear
  // of the menu's screen, above the menu.
  const std::string reason =
      "zorvik: COM1 (" + missing + "): cannot open: No such file or directory\r\n";
  const std::string before_menu = session.wait_for("Make your selection: ");
  ASSERT_FALSE(before_menu.empty()) << "no menu";
  EXPECT_EQ(before_menu.rfind("1\r\n" + reason + clear_screen + reason + "    ", 0), 0u)
      << before_menu;
  session.type("2");
  const std::string rest = session.wait_for(";Error sending: ;\r\n" + reason);
  EXPECT_EQ(rest,
            "2\r\nCommand sent to radio = ;Error sending: ;\r\nRError sending: R\r\n"
            "XError sending: X\r\n;Error sending: ;\r\n" +
                reason);
  EXPECT_EQ(session.exit_status(), 1);
  EXPECT_EQ(session.wait_for("\n", 200), "") << "nothing after the reason";
}

TEST(RealTerminal, TheScreenIsClearedAsTheTerminalsDescriptionSays) {
  const struct {
    const char* term;  // nullptr: TERM unset
    std::string clear;
  } cases[] = {
      {"xterm", "\x1b[H\x1b[2J"},
      {"linux", "\x1b[H\x1b[J"},  // the Linux console: home, then clear to the end
      {"dumb", ""},               // cannot clear: no escape sequences at all
      {"no-such-terminal", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "TERM unset" : std::string("TERM=") + c.term);
    PseudoTerminal radio;
    std::unique_ptr<Session> session =
        c.term == nullptr
            ? std::make_unique<Session>(radio.path(), Session::Environment{},
                                        std::vector<std::string>{"TERM"})
            : std::make_unique<Session>(radio.path(), Session::Environment{{"TERM", c.term}});
    // Nothing before the prompt but the clear: no complaint about TERM.
    EXPECT_EQ(session->wait_for(port_prompt), c.clear + port_prompt);
    session->type("1");
    const std::string menu = session->wait_for("Make your selection: ");
    EXPECT_EQ(menu.rfind("1\r\n" + c.clear + "                     ZORVIK", 0), 0u) << menu;
    EXPECT_EQ(menu.find('\x1b', (std::string("1\r\n") + c.clear).size()), std::string::npos)
        << "one clear only";
    session->type("2");
    EXPECT_FALSE(session->wait_for("Command sent to radio = ;RX;").empty());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(radio.received(), ";RX;");
  }
}

// A run with every word on its command line shows no menu and clears no
// screen, so it reads no terminal description, even on a terminal: here the
// description TERM names is a FIFO that nobody writes, and reading it would
// hold the run for ever.
TEST(RealTerminal, ARunThatShowsNoMenuReadsNoTerminalDescription) {
  ScratchDirectory terminfo;
  for (const char* dir : {"/p", "/70"}) {  // by first letter, and by its code in hex
    const std::string entries = terminfo.path() + dir;
    ASSERT_EQ(mkdir(entries.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((entries + "/planted").c_str(), 0600), 0);
  }
  PseudoTerminal radio;
  Session session(radio.path(), {{"TERM", "planted"}, {"TERMINFO", terminfo.path()}}, {},
                  {"1", "2"});
  EXPECT_EQ(session.wait_for("Command sent to radio = ;RX;"), "Command sent to radio = ;RX;");
  EXPECT_EQ(radio.received(), ";RX;");
}

}  // namespace
}  // namespace zorvik::test_support
