// Hamlib's rigctl against the virtual radio of each family: with the
// family's Hamlib model it reads the frequency, the mode and the VFO the
// radio was put on, as each family reports them (its IF layout, FR/FT or
// CB, MD, DA or OM, hex modes).

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "radio_process.h"

namespace zorvik::test_support {
namespace {

struct FamilyCase {
  std::string model;      // --model
  std::string hamlib;     // rigctl -m, from `rigctl -l` (Hamlib 4.5.4)
  std::string id;         // what the radio answers to ID;
  std::string setup;      // sent to the radio first: a VFO, a mode, a function
  std::string frequency;  // what rigctl's f prints
  std::string mode;       // the first line of what m prints
  std::string vfo;        // what v prints
};

const FamilyCase family_cases[] = {
    {"ts440", "2002", "ID004;", "FB00003525000;MD3;FN1;", "3525000", "CW", "VFOB"},
    {"ts450", "2003", "ID010;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},
    // Hamlib's TS-570 driver reads the filter (SL; here) with the mode.
    {"ts570", "2016", "ID018;", "FB00003750000;MD1;FR1;", "3750000", "LSB", "VFOB"},
    {"ts2000", "2014", "ID019;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},
    {"ts480", "2028", "ID020;", "FB00003525000;MD7;FR1;", "3525000", "CWR", "VFOB"},
    // Data mode on: USB reads as USB data.
    {"ts590", "2031", "ID021;", "FB00050313000;MD2;DA1;FR1;", "50313000", "PKTUSB", "VFOB"},
    // Mode D (USB-D), a hex mode.
    {"ts890", "2041", "ID024;", "FB00007074000;MDD;FR1;", "7074000", "PKTUSB", "VFOB"},
    {"ts990", "2039", "ID022;", "FB00007074000;OM0D;CB1;", "7074000", "PKTUSB", "Sub"},
    // The other VFO and mode back, read the same way.
    {"ts2000", "2014", "ID019;", "FA00014195000;MD1;FR0;", "14195000", "LSB", "VFOA"},
    {"ts890", "2041", "ID024;", "FA00021074000;MDC;FR0;", "21074000", "PKTLSB", "VFOA"},
    {"ts990", "2039", "ID022;", "FA00028074000;OM01;CB0;", "28074000", "LSB", "Main"},
};

// Other radios of a family, each with its own ID (kenwood.c:99-122) and
// Hamlib model.
const FamilyCase other_radios[] = {
    {"ts440", "2011", "ID001;", "FB00003525000;MD3;FN1;", "3525000", "CW", "VFOB"},   // TS-940S
    {"ts450", "2005", "ID011;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},   // TS-690S
    {"ts450", "2009", "ID009;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},   // TS-850
    {"ts450", "2013", "ID012;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},   // TS-950SDX
    {"ts570", "2004", "ID017;", "FB00003750000;MD1;FR1;", "3750000", "LSB", "VFOB"},  // TS-570D
    {"ts570", "2010", "ID015;", "FB00003525000;MD3;FR1;", "3525000", "CW", "VFOB"},   // TS-870S
    {"ts590", "2037", "ID023;", "FB00050313000;MD2;DA1;FR1;", "50313000", "PKTUSB", "VFOB"},
};

// rigctl, as `c` says, against the radio of its family, answering `c.id`.
void check_read_back(const std::string& rigctl, const FamilyCase& c) {
  SCOPED_TRACE(c.model + " as rigctl -m " + c.hamlib + ", after " + c.setup);
  RadioProcess radio({"--model", c.model, "--id", c.id.substr(2, 3)});
  ASSERT_TRUE(radio.started());
  ASSERT_EQ(radio.ask(c.setup + "ID;", c.id), c.id);

  ChildOptions options;
  options.args = {"-m", c.hamlib, "-r", radio.link(), "-s", "4800", "f", "m", "v"};
  const ChildResult read = run_child(rigctl, options);
  const RadioReport report = report_of(radio.stop(SIGTERM));
  EXPECT_EQ(read.exit_status, 0) << read.err;
  const Lines out = lines_of(read.out);
  ASSERT_EQ(out.size(), 4u) << read.out << "\nthe radio's log:\n" << report.output;
  EXPECT_EQ(out[0], c.frequency) << report.output;
  EXPECT_EQ(out[1], c.mode) << report.output;
  EXPECT_EQ(out[3], c.vfo) << report.output;
  // rigctl was answered in the family's own texts: nothing it asked for
  // was refused.
  for (const std::string& line : report.log) {
    const bool refused = line.find(";  ?; ") != std::string::npos;
    const bool filter = line.rfind("FL", 0) == 0 || line.rfind("FW", 0) == 0 ||
                        line.rfind("SL", 0) == 0 || line.rfind("TO", 0) == 0;
    EXPECT_FALSE(refused && !filter) << line;
  }
}

TEST(HamlibAgainstEachFamily, ReadsFrequencyModeAndVfoWithTheFamilysModel) {
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  for (const FamilyCase& c : family_cases) check_read_back(rigctl, c);
}

TEST(HamlibAgainstEachFamily, ReadsFrequencyModeAndVfoFromTheFamilysOtherRadios) {
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  for (const FamilyCase& c : other_radios) check_read_back(rigctl, c);
}

// rigctl sets the frequency, the VFO and the mode in each family's texts,
// as the radio's state then shows.
TEST(HamlibAgainstEachFamily, SetsFrequencyVfoAndModeWithTheFamilysModel) {
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  const struct {
    std::string model;
    std::string hamlib;
    std::string vfo_b;  // rigctl's name for the second VFO
  } families[] = {
      {"ts440", "2002", "VFOB"},  {"ts450", "2003", "VFOB"}, {"ts570", "2016", "VFOB"},
      {"ts2000", "2014", "VFOB"}, {"ts480", "2028", "VFOB"}, {"ts590", "2031", "VFOB"},
      {"ts890", "2041", "VFOB"},  {"ts990", "2039", "Sub"},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(f.model + " as rigctl -m " + f.hamlib);
    RadioProcess radio({"--model", f.model});
    ASSERT_TRUE(radio.started());
    ChildOptions options;
    options.args = {"-m", f.hamlib, "-r", radio.link(), "-s", "4800", "F", "14074000",
                    "V",  f.vfo_b,  "M",  "LSB",        "0",  "f",    "v"};
    const ChildResult set = run_child(rigctl, options);
    const RadioReport report = report_of(radio.stop(SIGTERM));
    EXPECT_EQ(set.exit_status, 0) << set.err;
    // The second VFO's frequency, as it was, and its name.
    EXPECT_EQ(set.out, "7000000\n" + f.vfo_b + "\n") << report.output;
    for (const char* line : {"VFO A: 14074.000 kHz", "function: VFO B", "mode: LSB"}) {
      EXPECT_TRUE(contains(report.state, line)) << line << "\n" << report.output;
    }
  }
}

// What a client sees on the port of a radio set up to be busy, deaf, to
// refuse in other words, or to say another identity.
TEST(VirtualRadioModels, AnswerOnThePortAsTheirOptionsSay) {
  const struct {
    std::vector<std::string> words;
    std::string sent;
    std::string answers;  // all that comes back, the last answer ending it
  } cases[] = {
      {{"--busy", "2"}, "ID;ID;ID;", "?;?;ID004;"},
      {{"--model", "ts590", "--busy", "1"}, "FR1;FR;", "?;FR0;"},  // FR1 not carried out
      {{"--model", "ts2000", "--deaf"}, "FR1;MD1;IF;", "IF000140000000000+0000000 00020000000;"},
      {{"--model", "ts2000", "--refusal", "E"}, "SP1;ID;", "E;ID019;"},
      {{"--model", "ts2000", "--refusal", "none"}, "SP1;ID;", "ID019;"},
      // Every setting answered, none carried out.
      {{"--model", "ts2000", "--reject", "E"}, "FR1;FR;", "E;FR0;"},
      {{"--reject", "N"}, "FN1;TX;IF;", "N;N;IF00014000000     +00000000002000    ;"},
      {{"--model", "ts570", "--id", "017"}, "ID;", "ID017;"},
      {{"--model", "ts450"}, "PS;ID;", "ID010;"},  // no PS at all
      // The IC-10 answer as Hamlib issue 1196 gives it: 35 characters.
      {{"--short-status"}, "IF;", "IF00014000000     +00000000002000 ;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + c.words.back() + ": " + c.sent);
    RadioProcess radio(c.words);
    ASSERT_TRUE(radio.started());
    const std::string last = c.answers.substr(c.answers.rfind(';', c.answers.size() - 2) + 1);
    EXPECT_EQ(radio.ask(c.sent, last), c.answers);
    radio.stop(SIGTERM);
    EXPECT_EQ(radio.exit_status(), 0);
  }
}

// In auto information, frames come unasked every --push-every, once a
// client has written, and stop with AI0.
TEST(VirtualRadioModels, PushFramesEveryIntervalWhileAutoInformationIsOn) {
  RadioProcess radio({"--model", "ts2000", "--auto-info", "--push-every", "50"});
  ASSERT_TRUE(radio.started());
  RadioClient client(radio.link());
  ASSERT_EQ(client.problem(), "");
  EXPECT_EQ(client.read("", 200), "") << "nothing before the client writes";
  ASSERT_TRUE(client.send("ID;"));
  const std::string pushed = client.read("", 1000);
  EXPECT_EQ(pushed.rfind("ID019;FA00014000000;FA00014000000;", 0), 0u) << pushed;
  ASSERT_TRUE(client.send("AI0;"));
  client.read("", 200);  // frames already on their way
  EXPECT_EQ(client.read("", 300), "");
  radio.stop(SIGTERM);
}

}  // namespace
}  // namespace zorvik::test_support
