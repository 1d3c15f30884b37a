// ZORVIK_COMn_LINE end to end: the built program sets the pseudo-terminal
// standing in for the radio to the line asked for, read back from the
// kernel; a value that is not a line opens nothing and sends nothing.

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "line_speed.h"
#include "pseudo_terminal.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// A run with ZORVIK_COM1_LINE=`line` and the termios recorder preloaded;
// `framing` gets the framing of each termios the program handed the kernel,
// one line each ("7E1\n").
ChildResult zorvik_with_line(const PseudoTerminal& radio, const std::string& line,
                             std::vector<std::string> args, std::string& framing) {
  ScratchDirectory scratch;
  const std::string record = scratch.path() + "/termios";
  ChildOptions options;
  options.args = std::move(args);
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {
      {"ZORVIK_COM1", radio.path()},
      {"ZORVIK_COM1_LINE", line},
      {"LD_PRELOAD", ZORVIK_TERMIOS_RECORD},
      {"TERMIOS_RECORD", record},
      // A sanitized build wants its runtime first; the recorder comes first.
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
  };
  const ChildResult result = run_child(zorvik_binary(), options);
  framing = file_contents(record);
  return result;
}

TEST(LineSettingsEndToEnd, EachLineIsSetAndReadsBack) {
  const struct {
    const char* value;
    long speed;
    const char* framing;  // as asked for: data bits, parity, stop bits
  } cases[] = {
      {"9600", 9600, "8N1"},
      {"4800,8N2", 4800, "8N2"},
      {"115200,8N1", 115200, "8N1"},
      {"1200,7E1", 1200, "7E1"},
      {"19200,8O1", 19200, "8O1"},
      {"57600", 57600, "8N1"},
      {"230400", 230400, "8N1"},
      {"300,5n2", 300, "5N2"},
      {"2400,6o1", 2400, "6O1"},
      // No termios constant: set and read back through termios2.
      {"250000", 250000, "8N1"},
      {"31250,8E2", 31250, "8E2"},
      // The slowest speed taken.
      {"171,8E2", 171, "8E2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PseudoTerminal radio;  // starts at 9600 7E2 with flow control, which each run must change
    std::string framing;
    const ChildResult r = zorvik_with_line(radio, c.value, {"1", "2"}, framing);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
    EXPECT_EQ(radio.received(), ";RX;");
    EXPECT_EQ(framing, std::string(c.framing) + "\n") << "asked of the kernel";
    const LineSpeeds speeds = line_speeds(radio.path());
    EXPECT_EQ(speeds.output, c.speed);
    EXPECT_EQ(speeds.input, c.speed);
    // The pseudo-terminal keeps the stop bits and the parity's sense as set;
    // its data bits and parity enable it holds at 8 and off.
    const termios t = radio.settings();
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.framing[1] == 'O');
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.framing[2] == '2');
    EXPECT_TRUE(t.c_cflag & CREAD) << "receiver on";
    EXPECT_TRUE(t.c_cflag & CLOCAL) << "modem lines ignored";
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "hardware flow control";
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY)) << "software flow control";
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG)) << "raw input";
    EXPECT_FALSE(t.c_oflag & OPOST) << "raw output";
    // A speed with no constant is one given in bits per second.
    EXPECT_EQ(speeds.custom, c.speed == 250000 || c.speed == 31250 || c.speed == 171);
  }
}

// The refusal names the field that makes the value no line, and why.
TEST(LineSettingsEndToEnd, AValueThatIsNotALineOpensAndSendsNothing) {
  const std::string speed_usage =
      " is not a speed: give SPEED or SPEED,FRAME, such as 9600 or 4800,8N2, and each option "
      "after a comma\n";
  const std::string frame_usage =
      " is not a frame: give data bits 5 to 8, parity N, E or O and stop bits 1 or 2, such as "
      "8N2\n";
  const std::string options =
      " is not an option; the options are rtscts, dtr=on, dtr=off, rts=on and rts=off\n";
  const std::string too_slow = " baud, the slowest at which the longest text leaves within 4.5 s\n";
  const struct {
    const char* value;
    std::string err;  // after "zorvik: ZORVIK_COM1_LINE=<value> is not a line setting: "
  } cases[] = {
      {"9600,", "an option is empty: a comma too many\n"},
      {"9600,8N1,", "an option is empty: a comma too many\n"},
      {"96OO", "\"96OO\"" + speed_usage},
      {"0", "\"0\"" + speed_usage},
      {"-1", "\"-1\"" + speed_usage},
      {"12345678901", "\"12345678901\"" + speed_usage},
      {"9600 8N1", "\"9600 8N1\"" + speed_usage},
      {"9600 rtscts", "\"9600 rtscts\"" + speed_usage},
      {"1", "the speed 1 is below 171" + too_slow},
      {"110,8N2", "the speed 110 is below 171" + too_slow},
      {"170", "the speed 170 is below 171" + too_slow},
      {"9600,9N1", "\"9N1\"" + frame_usage},
      {"9600,8X1", "\"8X1\"" + frame_usage},
      {"9600,8N3", "\"8N3\"" + frame_usage},
      {"4800,4N1", "\"4N1\"" + frame_usage},
      {"4800n92", "\"n92\"" + frame_usage},
      {"9600,8N1,crtscts", "\"crtscts\"" + options},
      {"4800,8N1,xonxoff", "\"xonxoff\"" + options},
      {"4800,dtr=low", "\"dtr=low\"" + options},
      {"9600,rtscts,rtscts", "\"rtscts\": rtscts is given twice\n"},
      {"4800,dtr=on,dtr=off", "\"dtr=off\": dtr= is given twice\n"},
      {"9600,8N1,8N2", "\"8N2\": the frame is given twice\n"},
      {"4800n82,8N1", "\"8N1\": the frame is given twice\n"},
      {"9600,rtscts,8N1", "\"8N1\" is a frame: it goes right after the speed\n"},
      {"9600,rtscts,rts=on",
       "\"rts=on\" cannot go with rtscts, whose handshake drives RTS itself\n"},
      {"9600,rts=off,rtscts",
       "\"rts=off\" cannot go with rtscts, whose handshake drives RTS itself\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    PseudoTerminal radio;
    const termios before = radio.settings();
    std::string framing;
    const ChildResult r = zorvik_with_line(radio, c.value, {"1", "5", "7050"}, framing);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, std::string("zorvik: ZORVIK_COM1_LINE=") + c.value +
                         " is not a line setting: " + c.err);
    // Every character fails, as on a port that cannot be used.
    EXPECT_EQ(r.out.rfind("Command sent to radio = ;Error sending: ;\nFError sending: F\n", 0), 0u)
        << r.out;
    EXPECT_EQ(radio.received(), "");
    EXPECT_EQ(framing, "") << "a line asked of the kernel";
    // Not opened: the line is as the test left it, flow control and all.
    const termios after = radio.settings();
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), B9600);
  }
  PseudoTerminal radio;
  std::string framing;
  const ChildResult r = zorvik_with_line(radio, "", {"1", "2"}, framing);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "zorvik: ZORVIK_COM1_LINE is set but empty: give SPEED or SPEED,FRAME, such as 9600 or "
            "4800,8N2, or unset it for 4800,8N1\n");
  EXPECT_EQ(radio.received(), "");
  EXPECT_EQ(framing, "");
}

TEST(LineSettingsEndToEnd, EachPortReadsItsOwnLineVariable) {
  PseudoTerminal radio;
  ChildOptions options;
  options.args = {"3", "2"};
  options.environment = {{"ZORVIK_COM3", radio.path()},
                         {"ZORVIK_COM3_LINE", "1200,8O2"},
                         {"ZORVIK_COM1_LINE", "nonsense"}};
  const ChildResult r = run_child(zorvik_binary(), options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(radio.received(), ";RX;");
  EXPECT_EQ(line_speeds(radio.path()).output, 1200);
  EXPECT_EQ(radio.settings().c_cflag & (PARODD | CSTOPB), static_cast<tcflag_t>(PARODD | CSTOPB));
}

TEST(LineSettingsEndToEnd, HandshakeAndModemLinesAreAskedOfTheKernel) {
  const struct {
    const char* value;
    long speed;
    const char* record;  // the modem lines set, then the termios asked for
  } cases[] = {
      {"4800,8N2,rtscts", 4800, "8N2 rtscts\n"},
      {"9600,rtscts", 9600, "8N1 rtscts\n"},
      {"4800,8N1,dtr=off", 4800, "TIOCMBIC DTR\n8N1\n"},
      {"4800,8N1,rts=off", 4800, "TIOCMBIC RTS\n8N1\n"},
      {"4800,rts=off,dtr=off", 4800, "TIOCMBIC DTR\nTIOCMBIC RTS\n8N1\n"},
      {"4800,dtr=on,rts=on", 4800, "TIOCMBIS DTR\nTIOCMBIS RTS\n8N1\n"},
      {"9600,8N1,dtr=off,rtscts", 9600, "TIOCMBIC DTR\n8N1 rtscts\n"},
      // ser2net's notation, as in its configuration files.
      {"4800n82", 4800, "8N2\n"},
      {"9600e71,rts=on", 9600, "TIOCMBIS RTS\n7E1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PseudoTerminal radio;
    std::string record;
    const ChildResult r = zorvik_with_line(radio, c.value, {"1", "2"}, record);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(radio.received(), ";RX;");
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(line_speeds(radio.path()).output, c.speed);
    const termios t = radio.settings();
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0,
              std::string(c.record).find("rtscts") != std::string::npos);
    EXPECT_FALSE(t.c_cflag & HUPCL) << "closing would drop DTR and RTS";
  }
}

TEST(LineSettingsEndToEnd, AStalledLineWithHandshakeEndsWithinTheSendBound) {
  PseudoTerminal radio;
  radio.stall();
  ChildOptions options;
  options.args = {"1", "2"};
  options.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_COM1_LINE", "4800,rtscts"}};
  const auto started = std::chrono::steady_clock::now();
  const ChildResult r = run_child(zorvik_binary(), options);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "zorvik: COM1 (" + radio.path() +
                       "): cannot send: timed out after 2009 ms (the port is not taking "
                       "characters)\n");
  // The send bound, and the bounded drain on closing, with room for a slow
  // machine: never the system's own 30 s.
  EXPECT_LT(took, std::chrono::seconds(15));
}

// The same on a device that can tell its CTS, which is low: the radio is
// holding the command back, and the report says what to look at. (The
// recorder gives the pseudo-terminal modem lines that read so.) Without
// rtscts, CTS is no matter: the usual time-out.
TEST(LineSettingsEndToEnd, AStalledLineWithCtsLowSaysSoWithinTheSendBound) {
  const struct {
    const char* line;
    std::string reason;
  } cases[] = {
      {"4800,rtscts",
       "the radio is not ready to receive (CTS is low): check the handshake wiring, or leave "
       "rtscts out"},
      {"4800", "timed out after 2009 ms (the port is not taking characters)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PseudoTerminal radio;
    radio.stall();
    ScratchDirectory scratch;
    ChildOptions options;
    options.args = {"1", "2"};
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment = {
        {"ZORVIK_COM1", radio.path()},
        {"ZORVIK_COM1_LINE", c.line},
        {"LD_PRELOAD", ZORVIK_TERMIOS_RECORD},
        {"TERMIOS_RECORD", scratch.path() + "/termios"},
        {"TERMIOS_RECORD_CTS_LOW", "1"},
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
    };
    const auto started = std::chrono::steady_clock::now();
    const ChildResult r = run_child(zorvik_binary(), options);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "zorvik: COM1 (" + radio.path() + "): cannot send: " + c.reason + "\n");
    EXPECT_EQ(r.out.rfind("Command sent to radio = ;Error sending: ;\n", 0), 0u) << r.out;
    EXPECT_LT(took, std::chrono::seconds(15));
  }
}

}  // namespace
}  // namespace zorvik::test_support
