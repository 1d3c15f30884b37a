// The built zorvik with ZORVIK_CONFIRM=1 against a radio of the tests' own
// on a pseudo-terminal, which answers in the layout real radios send
// (tests/real_frames.h), not in the virtual radio's: a radio that carries a
// command out confirms it, one that answers but ignores it does not, and an
// answer that cannot be read, a line that only echoes, a backlog of any size
// and an answer owed to an earlier query never count.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "radio_process.h"
#include "real_frames.h"

namespace zorvik::test_support {
namespace {

// The state a TS-440 reports in its IF answer, and its two VFOs.
struct Rig {
  // In hertz. A test that expects "VFO A is on 14000.000 kHz" relies on this start value and on
  // the radio ignoring the command.
  std::uint64_t vfo_a = 14'000'000;
  // Differs from VFO A, so the frequency in an answer shows which VFO was read.
  std::uint64_t vfo_b = 7'000'000;
  int function = 0;  // 0 VFO A, 1 VFO B, 2 memory
  // The digit the frame carries; the status test expects 3 to be printed as CW.
  int mode = 2;
  bool transmitting = false;
  bool rit = false;
  bool xit = false;
  // In hertz, moved 10 at a time by RU and RD and set to 0 by RC.
  int offset = 0;
  bool split = false;
  bool scan = false;
  int channel = 0;
  // Filled by MW and empty at the start; storing a channel again replaces its entry.
  std::map<int, std::pair<std::uint64_t, int>> channels;  // hz, mode

  // The frequency the IF answer reports, chosen by the function in use. A memory channel with
  // nothing stored reads as 0, so a fresh rig switched to memory reports 0 Hz.
  std::uint64_t dial() const {
    if (function == 2) {
      const auto found = channels.find(channel);
      return found == channels.end() ? 0 : found->second.first;
    }
    return function == 1 ? vfo_b : vfo_a;
  }
};

// Picks which frame builder of real_frames.h status_frame() uses; the state put into the frame is
// the same for both.
enum class Frames { ts440, later };

// The defaults make an obedient radio that answers with the TS-440 frame. Echoing overrides all
// the other fields, because serve() then never looks at the commands.
struct Behaviour {
  // When false, ID, IF, FA and FB queries are still answered, so a run fails on the state it reads
  // back and not on silence.
  bool obeys = true;  // carries the settings out; else only answers
  Frames frames = Frames::ts440;
  bool echoes = false;    // every byte comes back, and nothing else
  std::string if_answer;  // when set: the answer to "IF;", whatever the state
  std::string fa_answer;  // when set: the answer to "FA;"
};

// Turns the rig's state into an IF answer. A rig on VFO B at 7050000 Hz with mode 3, RIT on and
// offset -20 passes 7050000, "-0020", '1' for RIT, '3' for the mode and '1' for the function.
std::string status_frame(const Rig& rig, Frames frames) {
  char offset[16];
  // The sign is written apart from the digits, so zero and positive offsets carry one too: 0 gives
  // "+0000" and 20 gives "+0020".
  std::snprintf(offset, sizeof offset, "%c%04d", rig.offset < 0 ? '-' : '+', std::abs(rig.offset));
  char channel[4];
  std::snprintf(channel, sizeof channel, "%02d", rig.channel);
  const auto flag = [](bool on) { return on ? '1' : '0'; };
  // Both builders need the same parameter list to be chosen this way. Default arguments do not
  // apply through a function pointer, so the call below spells out all ten.
  const auto make = frames == Frames::ts440 ? ts440_frame : later_frame;
  return make(rig.dial(), offset, flag(rig.rit), flag(rig.xit), channel, flag(rig.transmitting),
              static_cast<char>('0' + rig.mode), static_cast<char>('0' + rig.function),
              flag(rig.scan), flag(rig.split));
}

// Pads a frequency to the eleven digits of an FA or FB answer: 14111510 has eight, so three zeros
// go in front. The value must not have more than eleven digits, because the pad count is unsigned.
std::string eleven(std::uint64_t hz) {
  std::string digits = std::to_string(hz);
  return std::string(11 - digits.size(), '0') + digits;
}

// Carries `command` (without its ";") out on `rig` when `obey`, and gives
// the answer a TS-440 would, if any.
std::string apply(Rig& rig, const std::string& command, bool obey) {
  // "FA00014111510" splits into "FA" and "00014111510"; a bare "FA" leaves p empty, which marks it
  // as a query.
  const std::string name = command.substr(0, 2);
  const std::string p = command.size() > 2 ? command.substr(2) : "";
  if (name == "ID") return "ID004;";
  if (name == "IF") return "";  // answered by the caller, in its layout
  // With digits after the name this is a setting: it passes on to the assignments below and gets
  // no answer.
  if ((name == "FA" || name == "FB") && p.empty()) {
    return name + eleven(name == "FA" ? rig.vfo_a : rig.vfo_b) + ";";
  }
  // Must stay below the queries and above the settings: a radio that ignores commands still
  // reports its unchanged state.
  if (!obey) return "";
  // Base 10 is given because the digits start with zeros, which base 0 would read as octal.
  if (name == "FA") rig.vfo_a = std::strtoull(p.c_str(), nullptr, 10);
  if (name == "FB") rig.vfo_b = std::strtoull(p.c_str(), nullptr, 10);
  if (name == "FN") rig.function = p[0] - '0';
  if (name == "MD") rig.mode = p[0] - '0';
  if (name == "TX") rig.transmitting = true;
  if (name == "RX") rig.transmitting = false;
  if (name == "RT") rig.rit = p == "1";
  if (name == "XT") rig.xit = p == "1";
  if (name == "RU") rig.offset += 10;
  if (name == "RD") rig.offset -= 10;
  if (name == "RC") rig.offset = 0;
  if (name == "SP") rig.split = p == "1";
  if (name == "SC") rig.scan = p == "1";
  // The first character after MC is skipped; the channel number is read from the rest.
  if (name == "MC") rig.channel = std::atoi(p.substr(1).c_str());
  // Counted from after the name, characters 2 and 3 are the channel, 4 to 14 the eleven digits of
  // the frequency and 15 the mode. Only the stored channel changes here, not the selected one.
  if (name == "MW") {
    rig.channels[std::atoi(p.substr(2, 2).c_str())] = {
        std::strtoull(p.substr(4, 11).c_str(), nullptr, 10), p[15] - '0'};
  }
  if (name == "UP" || name == "DN") {
    const int direction = name == "UP" ? 1 : -1;
    if (rig.function == 2) {
      // Adding 100 keeps the remainder from going negative: down from channel 0 gives 99, and up
      // from 99 gives 0.
      rig.channel = (rig.channel + direction + 100) % 100;
    } else {
      // A reference, so the step of 10 Hz lands in the VFO in use: UP takes 14000000 to 14000010
      // and leaves the other VFO alone.
      std::uint64_t& hz = rig.function == 1 ? rig.vfo_b : rig.vfo_a;
      hz = direction > 0 ? hz + 10 : hz - 10;
    }
  }
  // In memory function the radio works in the selected channel's mode.
  if ((name == "FN" || name == "MC") && rig.function == 2) {
    // Comes after the assignments above, so FN and MC look up the channel with their new values
    // already in place. An empty channel leaves the mode as it was.
    const auto found = rig.channels.find(rig.channel);
    if (found != rig.channels.end()) rig.mode = found->second.second;
  }
  // Settings are carried out silently, so zorvik learns their effect only by asking afterwards.
  return "";
}

// The radio: reads what zorvik sends on the pseudo-terminal's master side
// and answers as `behaviour` says, until it is destroyed.
class Responder {
 public:
  // The threads start in the body, when every member is initialised, because both use pty_ and
  // stop_. The rig is the radio's own copy: changing the caller's Rig afterwards has no effect
  // here.
  Responder(Rig rig, Behaviour behaviour, std::string backlog = "")
      : rig_(std::move(rig)), behaviour_(std::move(behaviour)) {
    if (!backlog.empty()) {
      // Written as the line takes it: waiting before zorvik opens the port,
      // and more as it reads.
      backlog_ = std::thread([this, backlog] { write_all(backlog); });
    }
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ has to be set before the joins, since serve() loops until it sees it and write_all() may
  // still be retrying. Both threads must end before pty_ is destroyed, because they use its master
  // side. The backlog thread exists only if a backlog was given.
  ~Responder() {
    stop_ = true;
    thread_.join();
    if (backlog_.joinable()) backlog_.join();
  }
  // The running threads hold a pointer to this object, so it must stay where it was built.
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  const std::string& path() const { return pty_.path(); }

 private:
  // A write may take only part of the bytes, so it goes on from where the last one ended. One that
  // takes nothing is tried again after 1 ms, until the bytes are out or the radio is being
  // destroyed.
  void write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !stop_) {
      const ssize_t n = ::write(pty_.master(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        usleep(1000);
      }
    }
  }

  // Only this thread touches rig_ once it runs, so the state needs no lock.
  void serve() {
    // Kept across reads, since a read can end in the middle of a command.
    std::string pending;
    while (!stop_) {
      const std::string bytes = pty_.read_some(20);
      // An empty read goes back to the loop's test, which is how the thread notices stop_ on a
      // quiet line.
      if (bytes.empty()) continue;
      // The bytes go back unparsed: "ID;" returns as "ID;" and never as "ID004;".
      if (behaviour_.echoes) {
        write_all(bytes);
        continue;
      }
      for (const std::string& command : complete_commands(pending, bytes)) {
        // The text zorvik sends begins with ";", which yields an empty command ahead of the real
        // one.
        if (command.empty()) continue;
        std::string answer = apply(rig_, command, behaviour_.obeys);
        if (command == "IF") {
          answer = behaviour_.if_answer.empty() ? status_frame(rig_, behaviour_.frames)
                                                : behaviour_.if_answer;
        }
        // Matches only the bare query. "FA00014111510" is still carried out, so the rig can be on
        // the right frequency while its answer is unreadable.
        if (command == "FA" && !behaviour_.fa_answer.empty()) answer = behaviour_.fa_answer;
        if (!answer.empty()) write_all(answer);
      }
    }
  }

  PseudoTerminal pty_;
  Rig rig_;
  Behaviour behaviour_;
  // Written by the destructor while both threads read it, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::thread backlog_;
};

// Runs zorvik to its end with confirmation on. An empty `line` leaves ZORVIK_COM1_LINE unset, and
// zorvik then uses its own line settings.
ChildResult confirm_run(const std::vector<std::string>& args, const std::string& port,
                        const std::string& line = "") {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", port}, {"ZORVIK_CONFIRM", "1"}};
  if (!line.empty()) options.environment.push_back({"ZORVIK_COM1_LINE", line});
  return run_child(zorvik_binary(), options);
}

std::string words_of(const std::vector<std::string>& args) {
  std::string words = "zorvik";
  for (const std::string& a : args) words += " " + a;
  return words;
}

// The setup changes the Rig directly before the Responder copies it, so no extra command reaches
// the radio.
struct CommandCase {
  std::function<void(Rig&)> setup;  // so that the command changes something
  std::vector<std::string> args;
};

// Every command whose effect the radio reports.
std::vector<CommandCase> reported_commands() {
  // For commands whose effect already differs from a fresh Rig, such as 14111.510 kHz against
  // 14000.000. Where the two would agree, a setup is needed, or a radio that ignores the command
  // would seem to have obeyed.
  const auto none = [](Rig&) {};
  return {
      {[](Rig& r) { r.transmitting = true; }, {"1", "2"}},
      {none, {"1", "3"}},
      {[](Rig& r) { r.function = 1; }, {"1", "4"}},
      {none, {"1", "5", "14111.510"}},
      {none, {"1", "6"}},
      {none, {"1", "7", "7050"}},
      {none, {"1", "8", "3"}},
      {none, {"1", "9"}},
      {[](Rig& r) { r.function = 2; }, {"1", "9"}},
      {none, {"1", "10"}},
      {none, {"1", "13", "9", "14111.510", "1"}},
      {none, {"1", "14"}},
      {none, {"1", "15"}},
      {[](Rig& r) { r.rit = true; }, {"1", "16"}},
      {none, {"1", "17"}},
      {none, {"1", "18"}},
      {[](Rig& r) { r.offset = 20; }, {"1", "19"}},
      {[](Rig& r) { r.function = 1; }, {"1", "20"}},
      {[](Rig& r) { r.split = true; }, {"1", "21"}},
      {none, {"1", "22"}},
      {[](Rig& r) { r.scan = true; }, {"1", "23"}},
      {none, {"1", "24"}},
      {[](Rig& r) { r.xit = true; }, {"1", "25"}},
      {none, {"1", "26", "45"}},
  };
}

// Each case runs against both frame layouts, with an obeying and an ignoring radio. The ignoring
// one answers every query, so status 3 must come from comparing states, not from a timeout.
TEST(ConfirmAgainstRealLayout, CarriedOutConfirmsIgnoredDoesNot) {
  for (const Frames frames : {Frames::ts440, Frames::later}) {
    for (const bool obeys : {true, false}) {
      for (const CommandCase& c : reported_commands()) {
        SCOPED_TRACE(words_of(c.args) + (obeys ? " carried out" : " ignored") +
                     (frames == Frames::later ? ", a later radio's frame" : ""));
        // A new rig and radio for each run, so no command finds the state an earlier one left.
        Rig rig;
        c.setup(rig);
        Behaviour behaviour;
        behaviour.obeys = obeys;
        behaviour.frames = frames;
        const Responder radio(rig, behaviour);
        const ChildResult run = confirm_run(c.args, radio.path());
        EXPECT_EQ(run.exit_status, obeys ? 0 : 3) << how_it_ended(run) << "\n" << run.err;
        if (obeys) {
          EXPECT_EQ(run.err, "");
        } else {
          // Only the common part is checked, because the reason after it depends on the command.
          EXPECT_NE(run.err.find(": not confirmed: "), std::string::npos) << run.err;
        }
      }
    }
  }
}

// The IF answer has no field for effects such as the dial lock of command 11, so the radio's
// answer to ID has to be enough. apply() passes over commands it does not know without answering.
TEST(ConfirmAgainstRealLayout, CommandsWithNoStateAreConfirmedByAnIdentity) {
  for (const char* command : {"0", "1", "11", "12", "27", "36"}) {
    SCOPED_TRACE(command);
    const Responder radio(Rig{}, Behaviour{});
    const ChildResult run = confirm_run({"1", command}, radio.path());
    EXPECT_EQ(run.exit_status, 0) << how_it_ended(run) << "\n" << run.err;
    EXPECT_EQ(run.err, "");
  }
  // A line that only echoes has no radio on it.
  Behaviour echo;
  echo.echoes = true;
  const Responder line(Rig{}, echo);
  const ChildResult run = confirm_run({"1", "11"}, line.path());
  EXPECT_EQ(run.exit_status, 3) << run.err;
}

// The radio obeys here, so only the unreadable answer can prevent the confirmation. The last two
// FA answers hold the right frequency in ten and twelve digits instead of eleven, and must be
// refused as well.
TEST(ConfirmAgainstRealLayout, AnAnswerThatCannotBeReadIsNotAConfirmation) {
  const struct {
    std::vector<std::string> args;
    std::string if_answer;
    std::string fa_answer;
    std::string quoted;  // as the message quotes it
  } cases[] = {
      {{"1", "3"}, "IFgarbage;", "", "IFgarbage;"},
      {{"1", "3"}, "IF00014000000     +0000000001200;", "", "IF00014000000     +0000000001200;"},
      {{"1", "8", "3"},
       "IF00014000000     +0000000000X000    ;",
       "",
       "IF00014000000     +0000000000X000    ;"},
      {{"1", "4"}, unreadable_real_frames[0].frame, "", unreadable_real_frames[0].frame},
      {{"1", "6"}, unreadable_real_frames[1].frame, "", unreadable_real_frames[1].frame},
      {{"1", "9"}, "IFgarbage;", "", "IFgarbage;"},
      {{"1", "5", "14111.510"}, "", "FAxyz;", "FAxyz;"},
      {{"1", "5", "14111.510"}, "", "FA0014111510;", "FA0014111510;"},
      {{"1", "5", "14111.510"}, "", "FA000014111510;", "FA000014111510;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.args) + " answered " + c.quoted);
    Behaviour behaviour;
    behaviour.if_answer = c.if_answer;
    behaviour.fa_answer = c.fa_answer;
    const Responder radio(Rig{}, behaviour);
    const ChildResult run = confirm_run(c.args, radio.path());
    EXPECT_EQ(run.exit_status, 3) << how_it_ended(run);
    EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() + "): not confirmed: the radio's answer \"" +
                           c.quoted + "\" is not a status zorvik can read\n");
  }
}

// The echoed setting "FA00014111510;" is byte for byte the answer that would confirm it, so zorvik
// has to tell the two apart. The run must end as if the line were silent.
TEST(ConfirmAgainstRealLayout, AnEchoOfWhatWasSentIsNeverAnAnswer) {
  for (int run_number = 0; run_number < 10; ++run_number) {
    Behaviour echo;
    echo.echoes = true;
    const Responder line(Rig{}, echo);
    const ChildResult run = confirm_run({"1", "5", "14111.510"}, line.path());
    EXPECT_EQ(run.exit_status, 3) << run_number << "\n" << run.err;
    EXPECT_NE(run.err.find("the radio did not answer within"), std::string::npos) << run.err;
  }
}

TEST(ConfirmAgainstRealLayout, ABacklogOfAnySizeIsThrownAway) {
  // 10 kB of answers that would confirm, waiting before the run; the radio
  // itself ignores the setting.
  std::string backlog;
  while (backlog.size() < 10 * 1024) backlog += "FA00014111510;";
  Behaviour ignores;
  ignores.obeys = false;
  const Responder radio(Rig{}, ignores, backlog);
  // Lets the backlog thread fill the line before zorvik opens it. The backlog is 732 answers of 14
  // bytes, 10248 bytes in all.
  usleep(100 * 1000);
  const ChildResult run = confirm_run({"1", "5", "14111.510"}, radio.path());
  EXPECT_EQ(run.exit_status, 3) << how_it_ended(run);
  // The frequency named is the rig's real one, which shows that the radio's own answer was judged
  // and not the backlog.
  EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() +
                         "): not confirmed: VFO A is on 14000.000 kHz, not 14111.510 kHz\n");
}

TEST(ConfirmAgainstVirtualRadioLate, AnAnswerOwedToAnEarlierQueryIsNeverJudged) {
  // 700 ms late: within the bound at 1200 baud 8N2 (976 ms), beyond it at
  // 4800 baud (686 ms). Beyond it, the run may still see the late answer
  // before it asks again, or not confirm; it never takes the answer to the
  // query before the text for the answer after it.
  const struct {
    std::string line;
    bool must_confirm;
  } cases[] = {{"1200,8N2", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.empty() ? "4800 baud" : c.line);
    RadioProcess radio({"--answer-delay", "700"});
    ASSERT_TRUE(radio.started());
    const long long start = now_ms();
    const ChildResult run = confirm_run({"1", "9"}, radio.link(), c.line);
    std::cout << "  zorvik 1 9 against zorvik-radio --answer-delay 700"
              << (c.line.empty() ? "" : " at " + c.line) << ": status " << run.exit_status
              << " after " << now_ms() - start << " ms\n";
    if (c.must_confirm) {
      EXPECT_EQ(run.exit_status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 3) << how_it_ended(run);
      // Command 9 steps up from 14000.000 kHz. A message naming that frequency would mean the
      // answer from before the step was taken for the one after it.
      EXPECT_EQ(run.err.find("VFO A is on 14000.000 kHz"), std::string::npos) << run.err;
    }
    const std::string log = radio.stop(SIGTERM);
    // Holds for both lines: even an unconfirmed run has sent its step, and the radio carried it
    // out.
    EXPECT_NE(log.find("UP;  VFO A = 14000.010 kHz"), std::string::npos) << log;
  }
}

// Ties the virtual radio to the frames of real_frames.h, first at its start state and then after
// zorvik has moved it to VFO B and CW. These checks count even where rigctl is missing, since the
// skip comes after them.
TEST(VirtualRadioLayout, ItsIfAnswerIsTheRealLayoutAndHamlibReadsIt) {
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  // The state it starts in, as a TS-440 would report it.
  const std::string at_start = ts440_frame(14'000'000);
  EXPECT_EQ(radio.ask("IF;", at_start), at_start);
  for (const auto& args : std::vector<std::vector<std::string>>{{"1", "6"}, {"1", "8", "3"}}) {
    const ChildResult run = confirm_run(args, radio.link());
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }
  const std::string on_vfo_b_cw = ts440_frame(7'000'000, "+0000", '0', '0', "00", '0', '3', '1');
  EXPECT_EQ(radio.ask("IF;", on_vfo_b_cw), on_vfo_b_cw);
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) {
    // GTEST_SKIP returns from the test, so the radio is stopped first.
    radio.stop(SIGTERM);
    GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  }
  ChildOptions options;
  options.args = {"-m", "2002", "-r", radio.link(), "-s", "4800", "f", "m", "v"};
  const ChildResult rig = run_child(rigctl, options);
  EXPECT_EQ(rig.exit_status, 0) << rig.err;
  // Frequency, mode and its passband, VFO.
  EXPECT_EQ(rig.out.rfind("7000000\nCW\n", 0), 0u) << rig.out;
  // Searched for separately, because the passband line stands between the mode and the VFO and its
  // value is not fixed here.
  EXPECT_NE(rig.out.find("\nVFOB\n"), std::string::npos) << rig.out;
  radio.stop(SIGTERM);
}

// The rig is on VFO B, so the report must show 7050000 and not VFO A's 14000000. Both layouts must
// give the same text, with the frame's "-0020" printed as -20.
TEST(StatusReport, PrintsWhatTheRadioReports) {
  Rig rig;
  rig.vfo_b = 7'050'000;
  rig.function = 1;
  rig.mode = 3;
  rig.offset = -20;
  rig.rit = true;
  rig.split = true;
  for (const Frames frames : {Frames::ts440, Frames::later}) {
    Behaviour behaviour;
    behaviour.frames = frames;
    const Responder radio(rig, behaviour);
    ChildOptions options;
    options.args = {"--status", "1"};
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    const ChildResult run = run_child(zorvik_binary(), options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "frequency_hz=7050000\nmode=CW\nfunction=vfo_b\nchannel=0\ntransmitting=0\n"
              "rit=1\nxit=0\noffset_hz=-20\nsplit=1\nscan=0\n");
  }
  for (const char* answer : {"IFgarbage;", unreadable_real_frames[0].frame}) {
    Behaviour behaviour;
    behaviour.if_answer = answer;
    const Responder radio(rig, behaviour);
    ChildOptions options;
    options.args = {"--status", "1"};
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    const ChildResult run = run_child(zorvik_binary(), options);
    EXPECT_EQ(run.exit_status, 3);
    // An unreadable answer prints no partial report, only the message on standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() +
                           "): cannot read the status: the radio's answer \"" + answer +
                           "\" is not a status zorvik can read\n");
  }
  {
    // The echo of the query is treated as silence, not as an unreadable answer, so the message is
    // the one for a timeout.
    Behaviour echo;
    echo.echoes = true;
    const Responder line(rig, echo);
    ChildOptions options;
    options.args = {"--status", "1"};
    options.environment = {{"ZORVIK_COM1", line.path()}};
    const ChildResult run = run_child(zorvik_binary(), options);
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.err, "zorvik: COM1 (" + line.path() +
                           "): cannot read the status: the radio did not answer within 1.3 s: is "
                           "it switched on and set to 4800 baud, 8N1?\n");
  }
}

// Pins the whole exchange in order: the identity is asked and answered before the text goes out,
// and the frequency is queried only after it.
TEST(Trace, EveryByteWithItsTimeAndDirection) {
  const Responder radio(Rig{}, Behaviour{});
  ChildOptions options;
  options.args = {"1", "5", "14111.510"};
  options.environment = {
      {"ZORVIK_COM1", radio.path()}, {"ZORVIK_CONFIRM", "1"}, {"ZORVIK_TRACE", "1"}};
  const ChildResult run = run_child(zorvik_binary(), options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "Command sent to radio = ;FA00014111510;");
  // "zorvik: trace N ms sent ..." lines, in order.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = run.err.substr(start, end - start);
    // Cutting after " ms " drops the time, which varies between runs: a line ending in "12 ms sent
    // "ID;"" becomes "sent "ID;"".
    const std::size_t ms = line.find(" ms ");
    ASSERT_EQ(line.rfind("zorvik: trace ", 0), 0u) << line;
    ASSERT_NE(ms, std::string::npos) << line;
    lines.push_back(line.substr(ms + 4));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"sent \"ID;\"", "received \"ID004;\"",
                                             "sent \";FA00014111510;\"", "sent \"FA;\"",
                                             "received \"FA00014111510;\""}));
  // Without it, nothing on standard error.
  options.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_CONFIRM", "1"}};
  // Runs against the same radio, already on 14111.510 kHz from the first run, and is still
  // confirmed without a message.
  EXPECT_EQ(run_child(zorvik_binary(), options).err, "");
}

}  // namespace
}  // namespace zorvik::test_support
