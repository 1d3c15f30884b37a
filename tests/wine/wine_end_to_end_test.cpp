// zorvik.exe end to end under Wine. COM1 is mapped in the Wine prefix's
// registry (HKLM\Software\Wine\Ports) to a link that this program points at
// a pseudo-terminal standing in for the radio, and most runs are compared
// with the same run of the Linux program on a pseudo-terminal of its own:
// the same bytes to the radio, the same output on both streams, the same
// exit status. Last, zorvik.exe reaches a pseudo-terminal of its own through
// a real ser2net, with ZORVIK_COM1 set to its socket:// or rfc2217:// name.
//
// Needs WINEPREFIX naming a prefix prepared by scripts/test-windows.sh, with
// a Wine server already running in it.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "held_run.h"
#include "line_settings.h"
#include "line_speed.h"
#include "pseudo_terminal.h"
#include "ser2net_process.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string wine_prefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  return prefix != nullptr ? prefix : "";
}

std::string link_target(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// The device path that Wine's registry gives COM1, read back from the
// prefix's system.reg, where Wine keeps HKEY_LOCAL_MACHINE.
std::string registry_com1() {
  std::ifstream in(wine_prefix() + "/system.reg");
  const std::string section = "[Software\\\\Wine\\\\Ports]";
  const std::string key = "\"COM1\"=\"";
  bool in_ports = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      in_ports = line.rfind(section, 0) == 0;
    } else if (in_ports && line.rfind(key, 0) == 0 && line.back() == '"') {
      return line.substr(key.size(), line.size() - key.size() - 1);
    }
  }
  return {};
}

// The stand-in radio on COM1, one for this whole program. Wine's server
// opens the device for zorvik.exe, and being a session leader with no
// controlling terminal it would take a terminal that no session holds as its
// own; so this process, made a session leader in main, takes it first.
class WineRadio {
 public:
  WineRadio() {
    slave_ = open(pty_.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    owned_ = slave_ >= 0 && ioctl(slave_, TIOCSCTTY, 0) == 0;
    link_ = registry_com1();
    if (!link_.empty()) {
      unlink(link_.c_str());
      if (symlink(pty_.path().c_str(), link_.c_str()) != 0) link_.clear();
    }
  }

  PseudoTerminal& pty() { return pty_; }

  // Whether a run may open COM1: it must lead through the registry's link to
  // this radio, and no other COM port of the prefix may reach any device.
  // Wine maps each port without a registry entry to one of the machine's
  // own serial devices, and on these machines /dev/ttyS0 is the system
  // console; scripts/test-windows.sh removes those mappings.
  ::testing::AssertionResult safe_to_run() const {
    if (!owned_) return ::testing::AssertionFailure() << "the radio is not our terminal";
    if (link_.empty()) {
      return ::testing::AssertionFailure()
             << "no COM1 in the registry of '" << wine_prefix() << "'";
    }
    const std::string dosdevices = wine_prefix() + "/dosdevices/";
    if (link_target(dosdevices + "com1") != link_) {
      return ::testing::AssertionFailure()
             << "com1 leads to '" << link_target(dosdevices + "com1") << "', not '" << link_ << "'";
    }
    if (link_target(link_) != pty_.path()) {
      return ::testing::AssertionFailure() << link_ << " does not lead to " << pty_.path();
    }
    DIR* dir = opendir(dosdevices.c_str());
    if (dir == nullptr) return ::testing::AssertionFailure() << "cannot list " << dosdevices;
    std::string reached;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      struct stat st {};
      if (name.rfind("com", 0) == 0 && name != "com1" &&
          stat((dosdevices + name).c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
        reached += " " + name + " -> " + link_target(dosdevices + name);
      }
    }
    closedir(dir);
    if (!reached.empty()) return ::testing::AssertionFailure() << "ports reach devices:" << reached;
    return ::testing::AssertionSuccess();
  }

  // Characters the radio sent that the program has not read.
  int unread() const {
    int waiting = 0;
    return ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : -1;
  }

 private:
  PseudoTerminal pty_;
  int slave_ = -1;
  bool owned_ = false;
  std::string link_;
};

// Never destroyed: closing the terminal that is ours would hang us up.
WineRadio& com1() {
  static WineRadio* radio = new WineRadio;
  return *radio;
}

// zorvik.exe with `args`; COM1 is left to the registry unless `environment`
// maps it. A ZORVIK_COM1 set but empty names no device, so to leave COM1 to
// the registry the variable that run_child maps every port with is taken
// out again by env(1) on the way to Wine.
ChildOptions windows_options(const std::vector<std::string>& args, const std::string& input = {},
                             const Environment& environment = {}) {
  ChildOptions options;
  options.args = {ZORVIK_WINDOWS_EXE};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.environment = {{"WINEDEBUG", "-all"}};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  // COM1 left to the registry, whose link leads to this test's own
  // terminal, unless the test maps it itself.
  const bool mapped = std::any_of(environment.begin(), environment.end(),
                                  [](const auto& v) { return v.first == "ZORVIK_COM1"; });
  if (!mapped) options.unset = {"ZORVIK_COM1"};
  options.input = input;
  return options;
}

ChildResult windows_run(const std::vector<std::string>& args, const std::string& input = {},
                        const Environment& environment = {}, bool close_output_early = false) {
  ChildOptions options = windows_options(args, input, environment);
  options.close_output_early = close_output_early;
  return run_child(ZORVIK_WINE, options);
}

ChildResult linux_run(const std::string& com1_device, const std::vector<std::string>& args,
                      const std::string& input = {}, bool close_output_early = false) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", com1_device}};
  options.input = input;
  options.close_output_early = close_output_early;
  return run_child(zorvik_binary(), options);
}

int unread_on(const PseudoTerminal& pty) {
  const int fd = open(pty.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int waiting = -1;
  if (fd >= 0) ioctl(fd, FIONREAD, &waiting);
  close(fd);
  return waiting;
}

// The path as a Windows program names it: Wine's drive Z: is the root.
std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The Linux program's output as the Windows program should print it: the
// same but for the usage summary's name of a port's default device.
std::string as_on_windows(std::string text) {
  const std::string posix = "/dev/ttyS<n-1>";
  const std::size_t at = text.find(posix);
  if (at != std::string::npos) text.replace(at, posix.size(), "\\\\.\\COMn");
  return text;
}

TEST(WineEndToEnd, ComOneFromTheRegistryReachesTheRadioAt4800EightNoneOne) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  radio.pty().received();
  const ChildResult r = windows_run({"1", "5", "14111.510"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Command sent to radio = ;FA00014111510;");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(radio.pty().received(), ";FA00014111510;");

  expect_4800_8n1_raw(radio.pty().settings());
}

// How the responder below answers.
struct Answering {
  bool once = false;    // each answer used once, in order (else every time)
  int delay_ms = 0;     // each answer this late
  bool echoes = false;  // every byte sent back, and nothing else
};

// Answers the radio's part for a confirmed command from a thread: each query
// in `answers` ("FA;") that arrives on the line gets its answer, at once.
class Responder {
 public:
  Responder(PseudoTerminal& pty, std::vector<std::pair<std::string, std::string>> answers,
            Answering answering = {})
      : pty_(pty),
        answers_(std::move(answers)),
        answering_(answering),
        thread_([this] { serve(); }) {}
  ~Responder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  // Everything the program sent, once the responder has stopped.
  std::string received() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void serve() {
    std::size_t judged = 0;  // where the next frame starts
    while (!stop_) {
      pollfd p{pty_.master(), POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(pty_.master(), buffer, sizeof buffer);
      if (n <= 0) continue;
      received_.append(buffer, static_cast<std::size_t>(n));
      if (answering_.echoes) {
        pty_.send(std::string(buffer, static_cast<std::size_t>(n)));
        continue;
      }
      for (std::size_t end; (end = received_.find(';', judged)) != std::string::npos;
           judged = end + 1) {
        const std::string frame = received_.substr(judged, end + 1 - judged);
        for (auto it = answers_.begin(); it != answers_.end(); ++it) {
          if (frame != it->first) continue;
          if (answering_.delay_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answering_.delay_ms));
          }
          pty_.send(it->second);
          if (answering_.once) {
            answers_.erase(it);
            break;
          }
        }
      }
    }
  }

  PseudoTerminal& pty_;
  std::vector<std::pair<std::string, std::string>> answers_;
  Answering answering_;
  std::atomic<bool> stop_{false};
  std::string received_;
  std::thread thread_;
};

// Confirming reads the radio's answers through the Windows serial port.
TEST(WineEndToEnd, AConfirmedCommandReadsTheRadiosAnswerThroughTheComPort) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  const struct {
    std::string answer;  // to FA;
    int status;
    std::string err;
  } cases[] = {
      {"FA00014111510;", 0, ""},
      {"?;", 3, "zorvik: COM1 (\\\\.\\COM1): not confirmed: the radio refused the command\n"},
      {"FA00007050000;", 3,
       "zorvik: COM1 (\\\\.\\COM1): not confirmed: VFO A is on 7050.000 kHz, not 14111.510 "
       "kHz\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    radio.pty().received();
    Responder responder(radio.pty(), {{"ID;", "ID004;"}, {"FA;", c.answer}});
    const ChildResult r = windows_run({"1", "5", "14111.510"}, {}, {{"ZORVIK_CONFIRM", "1"}});
    const std::string received = responder.received();
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_EQ(r.out, "Command sent to radio = ;FA00014111510;");
    EXPECT_EQ(r.err, c.err);
    // The radio's identity first, then the text and its query.
    EXPECT_EQ(received.rfind("ID;;FA00014111510;FA;", 0), 0u) << received;
  }
}

// The text of the first ```bat block of README.md that holds `needle`.
std::string readme_batch(const std::string& needle) {
  std::ifstream in(ZORVIK_README);
  std::string block;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      inside = line == "```bat";
      block.clear();
    } else if (line == "```") {
      if (block.find(needle) != std::string::npos) return block;
      inside = false;
    } else {
      block += line + "\r\n";
    }
  }
  return {};
}

// README.txt's batch file and its cmd form for one run, as Wine's cmd runs
// them, with zorvik.exe on the path: the exit status the batch file gives
// and what it says, the radio confirming or not.
TEST(WineEndToEnd, TheReadmesBatchFileAndCmdFormRunAsWritten) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  std::string batch = readme_batch("@echo off");
  ASSERT_FALSE(batch.empty()) << "README.md has no batch file";
  // It names COM3; the radio here is COM1.
  const std::string port = "set ZORVIK_COM1=COM3\r\n";
  ASSERT_NE(batch.find(port), std::string::npos) << batch;
  batch.replace(batch.find(port), port.size(), "set ZORVIK_COM1=COM1\r\n");
  const ScratchDirectory scratch;
  write_file(scratch.path() + "/qsy.bat", batch);
  std::string folder = ZORVIK_WINDOWS_EXE;
  folder.erase(folder.rfind('/'));
  const struct {
    std::string answer;  // to FA;
    int status;
    std::string out;
  } cases[] = {
      {"FA00014111510;", 0, ""},
      {"?;", 1, "the radio did not confirm 14111.510 kHz\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    radio.pty().received();
    Responder responder(radio.pty(), {{"ID;", "ID004;"}, {"FA;", c.answer}});
    ChildOptions options = windows_options({});
    options.args = {"cmd", "/c", windows_path(scratch.path() + "/qsy.bat"), "14111.510"};
    options.environment.push_back({"WINEPATH", windows_path(folder)});
    const ChildResult r = run_child(ZORVIK_WINE, options);
    const std::string received = responder.received();
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(received.rfind("ID;;FA00014111510;FA;", 0), 0u) << received;
  }

  const std::string once = readme_batch("cmd /c \"set ZORVIK_CONFIRM=1");
  const std::string lead = "cmd /c \"";
  ASSERT_EQ(once.rfind(lead, 0), 0u) << once;
  const std::string command = once.substr(lead.size(), once.find("\"\r\n") - lead.size());
  radio.pty().received();
  Responder responder(radio.pty(), {{"FA;", "FA00014111510;"}});
  ChildOptions options = windows_options({});
  options.args = {"cmd", "/c", command};
  options.environment.push_back({"WINEPATH", windows_path(folder)});
  const ChildResult r = run_child(ZORVIK_WINE, options);
  responder.received();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "Command sent to radio = ;FA00014111510;");
  EXPECT_NE(r.err.find("zorvik: trace "), std::string::npos) << r.err;
}

// Standard output and standard error on one pipe (2>&1 | cat): a report
// comes after the echo that was made before it, never inside it, run after
// run. Both when the radio refuses the command (the echo whole, then the
// report) and when nothing can be sent (every character failed, then why).
TEST(WineEndToEnd, TheEchoAndTheReportsOnOnePipeComeInTheOrderTheyWereMade) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  const std::string& lead = echo_lead;
  const struct {
    const char* what;
    Environment environment;
    std::string out;
  } cases[] = {
      {"not confirmed",
       {{"ZORVIK_CONFIRM", "1"}},
       lead + ";FA00014111510;" +
           "zorvik: COM1 (\\\\.\\COM1): not confirmed: the radio refused the command\n"},
      {"cannot send",
       {{"ZORVIK_COM1", "Z:\\dev\\full"}},
       lead + all_failed(";FA00014111510;") +
           "zorvik: COM1 (Z:\\dev\\full): cannot send: Disk full\n"},
  };
  for (const auto& c : cases) {
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run + 1));
      radio.pty().received();
      Responder responder(radio.pty(), {{"FA;", "?;"}});
      ChildOptions options = windows_options({"1", "5", "14111.510"}, {}, c.environment);
      options.args.insert(options.args.begin(), {"-c", "\"$0\" \"$@\" 2>&1 | cat", ZORVIK_WINE});
      const ChildResult r = run_child("/bin/sh", options);
      responder.received();
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, "");
    }
  }
}

// Standard error a full pipe that nobody reads, and twenty lines to say on
// it (a warning for each unknown setting): the run waits for room for its
// output budget once, not for each line, and the command goes out.
TEST(WineEndToEnd, ABlockedStandardErrorCostsOneOutputBudgetNotOnePerLine) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  radio.pty().received();
  FilledFifo errors(0);
  ASSERT_TRUE(errors.ready());

  Environment unknown;
  for (int i = 1; i <= 20; ++i) {
    unknown.emplace_back("ZORVIK_UNKNOWN_SETTING_" + std::to_string(i), "1");
  }
  ChildOptions options = windows_options({"1", "2"}, {}, unknown);
  options.args.insert(options.args.begin(),
                      {"-c", "exec \"$0\" \"$@\" 2>\"" + errors.path() + "\"", ZORVIK_WINE});
  options.timeout_ms = 30000;
  const ChildResult r = run_child("/bin/sh", options);
  EXPECT_FALSE(r.timed_out) << "held by standard error";
  // What reached standard error before it was full, after the filling.
  EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\nstandard error: "
                              << errors.read_all().substr(errors.fill().size());
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  EXPECT_EQ(radio.pty().received(), ";RX;");
}

// IF answers in the layout real radios send (the TS-440's, and a later
// radio's with digits where the TS-440 has blanks), read through the Windows
// serial port as on Linux; nothing unreadable, no echo and no answer owed
// to an earlier query counts.
TEST(WineEndToEnd, TheConfirmationReadsTheRealLayoutAndNothingElse) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  const std::string receiving = "IF00014000000     +00000000002000    ;";
  const std::string transmitting = "IF00014000000     +00000000012000    ;";
  const std::string later_transmitting = "IF0001400000000005+000000000120000000;";
  const std::string split_on = "IF00014000000     +00000000002001    ;";
  const std::string not_confirmed = "zorvik: COM1 (\\\\.\\COM1): not confirmed: ";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> answers;
    Answering answering;
    Environment environment;
    int status;
    std::string err;
  } cases[] = {
      {"carried out", {"1", "3"}, {{"IF;", transmitting}}, {}, {}, 0, ""},
      {"a later radio's frame", {"1", "3"}, {{"IF;", later_transmitting}}, {}, {}, 0, ""},
      {"ignored",
       {"1", "3"},
       {{"IF;", receiving}},
       {},
       {},
       3,
       not_confirmed + "the radio is in receive, not transmit\n"},
      {"unreadable",
       {"1", "3"},
       {{"IF;", "IFgarbage;"}},
       {},
       {},
       3,
       not_confirmed + "the radio's answer \"IFgarbage;\" is not a status zorvik can read\n"},
      {"ten digits",
       {"1", "5", "14111.510"},
       {{"FA;", "FA0014111510;"}},
       {},
       {},
       3,
       not_confirmed + "the radio's answer \"FA0014111510;\" is not a status zorvik can read\n"},
      {"no state: an identity", {"1", "11"}, {{"ID;", "ID004;"}}, {}, {}, 0, ""},
      {"several parts: the last IF frame before the identity",
       {"1", "20"},
       {{"IF;", receiving + split_on}, {"ID;", "ID004;"}},
       {},
       {},
       0,
       ""},
      {"an echoing line",
       {"1", "5", "14111.510"},
       {},
       {false, 0, true},
       {},
       3,
       not_confirmed +
           "the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?\n"},
      {"700 ms late, in time at 1200 baud 8N2",
       {"1", "9"},
       {{"IF;", receiving}, {"IF;", "IF00014000010     +00000000002000    ;"}},
       {true, 700, false},
       {{"ZORVIK_COM1_LINE", "1200,8N2"}},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    radio.pty().received();
    Responder responder(radio.pty(), c.answers, c.answering);
    Environment environment = c.environment;
    environment.push_back({"ZORVIK_CONFIRM", "1"});
    const ChildResult r = windows_run(c.args, {}, environment);
    responder.received();
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(WineEndToEnd, StatusAndTraceAsOnLinux) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  {
    radio.pty().received();
    Responder responder(radio.pty(), {{"IF;", "IF00007050000     -00201000003101    ;"}});
    const ChildResult r = windows_run({"--status", "1"});
    responder.received();
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out,
              "frequency_hz=7050000\nmode=CW\nfunction=vfo_b\nchannel=0\ntransmitting=0\n"
              "rit=1\nxit=0\noffset_hz=-20\nsplit=1\nscan=0\n");
    EXPECT_EQ(r.err, "");
  }
  {
    radio.pty().received();
    Responder responder(radio.pty(), {{"FA;", "FA00014111510;"}});
    const ChildResult r =
        windows_run({"1", "5", "14111.510"}, {}, {{"ZORVIK_CONFIRM", "1"}, {"ZORVIK_TRACE", "1"}});
    responder.received();
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "Command sent to radio = ;FA00014111510;");
    EXPECT_NE(r.err.find(" ms sent \";FA00014111510;\"\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms sent \"FA;\"\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms received \"FA00014111510;\"\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("zorvik: trace ", 0), 0u) << r.err;
  }
}

// Standard output a pipe with room for one byte that nobody reads while the
// command goes out: the radio has the whole command all the same.
TEST(WineEndToEnd, AFullStandardOutputNeverHoldsUpTheRadio) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  radio.pty().received();
  const std::string text = ";FN0;MW0 090001411151010    ;FN2;MC009;";
  ChildOptions options = windows_options({"1", "13", "9", "14111.510", "1"});
  options.output_room = 1;
  std::string before_reading;
  options.before_reading = [&](long long deadline) {
    while (before_reading.size() < text.size() && now_ms() < deadline) {
      before_reading += radio.pty().received(100);
    }
  };
  const ChildResult r = run_child(ZORVIK_WINE, options);
  EXPECT_EQ(before_reading, text);
  EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\n" << r.err;
}

TEST(WineEndToEnd, RunsMatchTheLinuxProgram) {
  const struct {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"1", "2"}, ""},
      {{"1", "7", "-7050"}, ""},
      {{"1", "13", "9", "14111.510", "1"}, ""},
      {{"1", "26", "45"}, ""},
      {{"1", "37"}, ""},                       // no such command: nothing printed or sent
      {{"1", "5", "1e9"}, ""},                 // a frequency too large for the radio
      {{}, "1\n2\n"},                          // the port prompt, then the menu
      {{}, "x\n7\n1\n99\n1\n8\n3\n"},          // a port out of range, the help page, a mode
      {{"1"}, "13\n9\n14111.510\n1\n"},        // the memory-channel prompts
      {{"1", "5"}, "abc\n"},                   // a reply that is not a frequency
      {{}, ""},                                // input ended at the port prompt
      {{"1", "13"}, "9\n"},                    // input ended at the frequency prompt
      {{"1", "65539"}, ""},                    // beyond 16 bits: refused, not command 3
      {{"1", "26", "70000"}, ""},              // a channel beyond 16 bits
      {{}, std::string(256, '0') + "1\n2\n"},  // a long port reply read whole: COM1
      {{"1", "5", std::string(300, '0') + "7050"}, ""},  // a long frequency word
      {{"1", "5", "14111", "510"}, ""},                  // a word the command does not use
      {{"--help"}, ""},                                  // no port touched
      {{"--version"}, ""},
  };
  WineRadio& radio = com1();
  PseudoTerminal linux_radio;
  for (const auto& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    SCOPED_TRACE("words: " + name + "input: " + c.input);
    ASSERT_TRUE(radio.safe_to_run());
    radio.pty().received();
    const ChildResult w = windows_run(c.args, c.input);
    const ChildResult l = linux_run(linux_radio.path(), c.args, c.input);
    EXPECT_FALSE(w.timed_out);
    EXPECT_EQ(w.exit_status, l.exit_status);
    EXPECT_EQ(w.out, as_on_windows(l.out));
    EXPECT_EQ(w.err, l.err);
    EXPECT_EQ(radio.pty().received(), linux_radio.received());
  }
}

TEST(WineEndToEnd, CharactersFromTheRadioAreTakenOffOnePerCharacterSent) {
  WineRadio& radio = com1();
  PseudoTerminal linux_radio;
  ASSERT_TRUE(radio.safe_to_run());
  // Six characters waiting, four sent: two are left, as on Linux.
  for (PseudoTerminal* pty : {&radio.pty(), &linux_radio}) {
    pty->send("ID;ID;");
    pty->received();  // the echo of a line not yet set up
  }
  const ChildResult w = windows_run({"1", "2"});
  const ChildResult l = linux_run(linux_radio.path(), {"1", "2"});
  EXPECT_EQ(w.exit_status, 0);
  EXPECT_EQ(w.out, l.out);
  EXPECT_EQ(radio.pty().received(), ";RX;");
  EXPECT_EQ(linux_radio.received(), ";RX;");
  EXPECT_EQ(radio.unread(), 2);
  EXPECT_EQ(unread_on(linux_radio), 2);
  // Take the rest off for the tests that follow.
  EXPECT_EQ(windows_run({"1", "0"}).exit_status, 0);
  EXPECT_EQ(radio.unread(), 0);
  radio.pty().received();
}

TEST(WineEndToEnd, ZorvikComNamesAFileOrAPathThatCannotBeOpened) {
  ASSERT_TRUE(com1().safe_to_run());
  const std::string windows_file = temporary_path("windows-radio.txt");
  const std::string linux_file = temporary_path("linux-radio.txt");
  for (const auto& file : {windows_file, linux_file}) write_file(file, "before;");
  for (const auto& args : std::vector<std::vector<std::string>>{{"1", "2"}, {"1", "7", "3500"}}) {
    const ChildResult w = windows_run(args, {}, {{"ZORVIK_COM1", windows_path(windows_file)}});
    const ChildResult l = linux_run(linux_file, args);
    EXPECT_EQ(w.exit_status, 0);
    EXPECT_EQ(w.out, l.out);
    EXPECT_EQ(w.err, "");
  }
  // The file grows run by run.
  EXPECT_EQ(file_contents(windows_file), "before;;RX;;FB00003500000;");
  EXPECT_EQ(file_contents(windows_file), file_contents(linux_file));
  unlink(windows_file.c_str());
  unlink(linux_file.c_str());

  // Every character fails and says so; the reason is the system's own.
  const std::string missing = temporary_path("no-such-folder") + "/port";
  const ChildResult w = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1", windows_path(missing)}});
  const ChildResult l = linux_run(missing, {"1", "2"});
  EXPECT_EQ(w.exit_status, 1);
  EXPECT_EQ(w.out, l.out);
  const std::string head = "zorvik: COM1 (" + windows_path(missing) + "): cannot open: ";
  EXPECT_EQ(w.err.substr(0, head.size()), head);
  EXPECT_GT(w.err.size(), head.size() + 1);
  EXPECT_EQ(w.err.find('\n'), w.err.size() - 1) << "one line";
}

TEST(WineEndToEnd, ZorvikComLineSetsTheLineAsOnLinux) {
  // What Wine's serial driver hands the terminal, read back on the
  // pseudo-terminal: the speed and the stop bits (a pseudo-terminal holds its
  // data bits at 8 and its parity off whatever it is asked).
  const struct {
    const char* value;
    long speed;
    bool two_stop_bits;
  } cases[] = {
      {"9600,8N2", 9600, true}, {"1200,7E1", 1200, false},     {"4800,8N2", 4800, true},
      {"9600", 9600, false},    {"115200,8N1", 115200, false}, {"19200,8O1", 19200, false},
      {"57600", 57600, false},  {"230400", 230400, false},
  };
  WineRadio& radio = com1();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(radio.safe_to_run());
    radio.pty().received();
    const ChildResult w = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1_LINE", c.value}});
    EXPECT_EQ(w.exit_status, 0) << w.err;
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(w.out, "Command sent to radio = ;RX;");
    EXPECT_EQ(radio.pty().received(), ";RX;");
    const LineSpeeds speeds = line_speeds(radio.pty().path());
    EXPECT_EQ(speeds.output, c.speed);
    EXPECT_EQ(speeds.input, c.speed);
    const termios t = radio.pty().settings();
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "hardware flow control";
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF)) << "software flow control";
  }
  // A speed Wine's driver cannot make on this terminal (it has no custom
  // divisor) is kept at another by the driver, and so refused.
  ASSERT_TRUE(radio.safe_to_run());
  const ChildResult refused = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1_LINE", "250000"}});
  EXPECT_EQ(refused.exit_status, 1);
  const std::string head =
      "zorvik: COM1 (\\\\.\\COM1): cannot set the line to ZORVIK_COM1_LINE=250000,8N1: ";
  EXPECT_EQ(refused.err.substr(0, head.size()), head);
  EXPECT_GT(refused.err.size(), head.size() + 1) << "the system's reason";
  EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << "one line";
  EXPECT_EQ(radio.pty().received(), "");
  // Back to the line the other tests expect.
  EXPECT_EQ(windows_run({"1", "0"}).exit_status, 0);
  radio.pty().received();
}

TEST(WineEndToEnd, HandshakeAndModemLinesGoThroughTheDcbAsOnLinux) {
  // What Wine's serial driver asks the kernel for, recorded in Wine's own
  // process, and the flow control read back on the pseudo-terminal. Wine
  // reads the modem lines before it sets them, which a pseudo-terminal
  // refuses: DTR and RTS asked for are left at that, and the run goes on.
  const struct {
    const char* value;
    bool rtscts;
  } cases[] = {
      {"4800,rtscts", true},       {"9600,8N2,rtscts", true},        {"4800,8N1,dtr=off", false},
      {"4800,8N1,rts=off", false}, {"4800n81,dtr=on,rts=on", false},
  };
  WineRadio& radio = com1();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(radio.safe_to_run());
    radio.pty().received();
    ScratchDirectory scratch;
    const std::string record = scratch.path() + "/termios";
    const ChildResult w = windows_run({"1", "2"}, {},
                                      {{"ZORVIK_COM1_LINE", c.value},
                                       {"LD_PRELOAD", ZORVIK_TERMIOS_RECORD},
                                       {"TERMIOS_RECORD", record}});
    EXPECT_EQ(w.exit_status, 0) << w.err;
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(radio.pty().received(), ";RX;");
    EXPECT_EQ((radio.pty().settings().c_cflag & CRTSCTS) != 0, c.rtscts);
    // The last termios Wine handed the kernel has the handshake or not.
    const std::string recorded = file_contents(record);
    const std::size_t last = recorded.rfind('\n', recorded.size() >= 2 ? recorded.size() - 2 : 0);
    const std::string last_line = recorded.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(last_line.find("rtscts") != std::string::npos, c.rtscts) << recorded;
  }
  // Back to the line the other tests expect.
  EXPECT_EQ(windows_run({"1", "0"}).exit_status, 0);
  radio.pty().received();
}

TEST(WineEndToEnd, AZorvikComLineThatIsNotALineOpensNothingAsOnLinux) {
  WineRadio& radio = com1();
  PseudoTerminal linux_radio;
  for (const char* value :
       {"", "9600,", "96OO", "9600,9N1", "9600,8X1", "9600,8N3", "0", "-1", "12345678901"}) {
    SCOPED_TRACE(std::string("'") + value + "'");
    ASSERT_TRUE(radio.safe_to_run());
    radio.pty().received();
    const ChildResult w = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1_LINE", value}});
    ChildOptions options;
    options.args = {"1", "2"};
    options.environment = {{"ZORVIK_COM1", linux_radio.path()}, {"ZORVIK_COM1_LINE", value}};
    const ChildResult l = run_child(zorvik_binary(), options);
    EXPECT_EQ(w.exit_status, 1);
    EXPECT_EQ(w.exit_status, l.exit_status);
    EXPECT_EQ(w.out, l.out);
    EXPECT_EQ(w.err, l.err);
    EXPECT_EQ(w.err.rfind("zorvik: ZORVIK_COM1_LINE", 0), 0u) << w.err;
    EXPECT_EQ(radio.pty().received(), "");
  }
}

TEST(WineEndToEnd, ADryRunIntoANewFileMakesIt) {
  ASSERT_TRUE(com1().safe_to_run());
  ScratchDirectory scratch;
  const std::string windows_file = scratch.path() + "/windows-radio.txt";
  const std::string linux_file = scratch.path() + "/linux-radio.txt";
  // Not asked for, no file is made: the name is not found, nothing is sent.
  const ChildResult missing =
      windows_run({"1", "5", "7050"}, {}, {{"ZORVIK_COM1", windows_path(windows_file)}});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.out, linux_run(linux_file, {"1", "5", "7050"}).out);
  EXPECT_EQ(
      missing.err.rfind("zorvik: COM1 (" + windows_path(windows_file) + "): cannot open: ", 0), 0u)
      << missing.err;
  EXPECT_EQ(access(windows_file.c_str(), F_OK), -1);
  EXPECT_EQ(access(linux_file.c_str(), F_OK), -1);

  const ChildResult w =
      windows_run({"1", "5", "7050"}, {}, {{"ZORVIK_COM1", "file:" + windows_path(windows_file)}});
  const ChildResult l = linux_run("file:" + linux_file, {"1", "5", "7050"});
  EXPECT_EQ(w.exit_status, 0) << w.err;
  EXPECT_EQ(w.err, "");
  EXPECT_EQ(w.out, l.out);
  EXPECT_EQ(file_contents(windows_file), ";FA00007050000;");
  EXPECT_EQ(file_contents(linux_file), ";FA00007050000;");
  // A second run writes after the first.
  EXPECT_EQ(windows_run({"1", "2"}, {}, {{"ZORVIK_COM1", "file:" + windows_path(windows_file)}})
                .exit_status,
            0);
  EXPECT_EQ(file_contents(windows_file), ";FA00007050000;;RX;");
  // A device's name is never made into a file.
  const ChildResult device = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1", "file:\\\\.\\COM7"}});
  EXPECT_EQ(device.exit_status, 1);
  EXPECT_EQ(device.err.rfind("zorvik: COM1 (\\\\.\\COM7): cannot open: ", 0), 0u) << device.err;
}

TEST(WineEndToEnd, ACommandGoesOutWholeWhenTheOutputIsClosed) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  radio.pty().received();
  const ChildResult w = windows_run({"1", "13", "9", "14111.510", "1"}, {}, {}, true);
  EXPECT_EQ(w.exit_status, 0);
  EXPECT_EQ(radio.pty().received(), ";FN0;MW0 090001411151010    ;FN2;MC009;");
}

TEST(WineEndToEnd, ConcurrentRunsOnComOneArriveWhole) {
  WineRadio& radio = com1();
  ASSERT_TRUE(radio.safe_to_run());
  radio.pty().received();
  const std::vector<std::vector<std::string>> runs = {
      {"1", "13", "9", "14111.510", "1"},
      {"1", "13", "45", "-7050", "3"},
      {"1", "5", "21123.455"},
      {"1", "20"},
      {"1", "13", "12", "3500", "2"},
      {"1", "7", "-144390"},
  };
  const std::vector<std::string> texts = {
      ";FN0;MW0 090001411151010    ;FN2;MC009;",
      ";FN0;MW0 450000705000030    ;FN2;MC045;AT1;",
      ";FA00021123456;",
      ";FN0;SP1;",
      ";FN0;MW0 120000350000020    ;FN2;MC012;",
      ";FB00144390000;AT1;",
  };
  std::size_t total = 0;
  for (const auto& t : texts) total += t.size();
  std::vector<ChildResult> results(runs.size());
  std::string received;
  std::thread reader([&] {
    // Read while they run, so that no run waits on a full line.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.size() < total && std::chrono::steady_clock::now() < until) {
      received += radio.pty().received(100);
    }
  });
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = windows_run(runs[i]); });
  }
  for (auto& t : threads) t.join();
  reader.join();
  for (const auto& r : results) {
    EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\nout: " << r.out << "\nerr: " << r.err;
  }
  EXPECT_TRUE(arrived_whole(received, texts));
}

TEST(WineEndToEnd, ThroughSer2netInBothFormsTheCommandArrivesAndRfc2217SetsTheLine) {
  if (ser2net_program().empty()) GTEST_SKIP() << "ser2net (Debian package ser2net) is missing";
  for (const auto form : {Ser2netProcess::Form::raw, Ser2netProcess::Form::rfc2217}) {
    const bool rfc2217 = form == Ser2netProcess::Form::rfc2217;
    SCOPED_TRACE(rfc2217 ? "rfc2217://" : "socket://");
    // ser2net opens the line at 9600 8N2, so a line the program did not set
    // shows; it puts the line back as it found it once the client has gone,
    // so the line is read while the run holds it, at the menu.
    PseudoTerminal radio;
    Ser2netProcess ser2net(radio.path(), form, "9600n82");
    ASSERT_TRUE(ser2net.started()) << ser2net.configuration();
    const Environment environment = {{"WINEDEBUG", "-all"}, {"ZORVIK_COM1", ser2net.url()}};
    {
      HeldRun run(ZORVIK_WINE, {ZORVIK_WINDOWS_EXE, "1"}, environment);
      ASSERT_TRUE(run.wait_for_output("Make your selection: "));
      const termios line = radio.settings();
      if (rfc2217) {
        expect_4800_8n1_raw(line);
      } else {
        EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
      }
      const ChildResult r = run.finish("5\n14111.510\n");
      EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\n" << r.err;
      EXPECT_NE(r.out.find("Command sent to radio = ;FA00014111510;"), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(radio.received(), ";FA00014111510;");

    const ChildResult w =
        windows_run({"1", "13", "9", "14111.510", "1"}, {}, {{"ZORVIK_COM1", ser2net.url()}});
    EXPECT_EQ(w.exit_status, 0) << how_it_ended(w) << "\n" << w.err;
    EXPECT_EQ(w.out, "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;");
    EXPECT_EQ(radio.received(), ";FN0;MW0 090001411151010    ;FN2;MC009;");
  }
}

TEST(WineEndToEnd, ANetworkPortWithNothingListeningIsOneLineAndStatusOne) {
  const HeldLoopbackPort closed;
  ASSERT_NE(closed.port(), 0);
  const std::string port = std::to_string(closed.port());
  for (const std::string& name : {"socket://127.0.0.1:" + port, "rfc2217://127.0.0.1:" + port}) {
    SCOPED_TRACE(name);
    const ChildResult w = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1", name}});
    const ChildResult l = linux_run(name, {"1", "2"});
    EXPECT_EQ(w.exit_status, 1);
    EXPECT_EQ(w.out, l.out);
    const std::string head = "zorvik: COM1 (" + name + "): cannot connect: ";
    EXPECT_EQ(w.err.substr(0, head.size()), head) << w.err;
    EXPECT_GT(w.err.size(), head.size() + 1);
    EXPECT_EQ(w.err.find('\n'), w.err.size() - 1) << "one line";
  }
  // A name of neither form is refused by the same words on both hosts.
  const std::string bad = "socket://[::1:4001";
  const ChildResult w = windows_run({"1", "2"}, {}, {{"ZORVIK_COM1", bad}});
  const ChildResult l = linux_run(bad, {"1", "2"});
  EXPECT_EQ(w.exit_status, 1);
  EXPECT_EQ(w.err, l.err);
  EXPECT_EQ(w.err,
            "zorvik: COM1 (" + bad + "): not a network address: no ']' after the IPv6 address\n");
}

}  // namespace
}  // namespace zorvik::test_support

int main(int argc, char** argv) {
  // The radio's terminal must be this process's controlling terminal (see
  // WineRadio), which takes a session of our own. A process-group leader
  // cannot start one, so it goes on in a child.
  if (setsid() < 0) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    if (setsid() < 0) return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
