/*
 * Checks line settings in both directions, from text to LineSettings and back. Two tables drive
 * the reader: one pairs texts with the settings they must give, the other pairs refused texts with
 * the problem and the field blamed. The last two tests start from hand-built settings, one to tie
 * the lowest accepted speed to the time a long text takes, the other to spell settings out.
 */
#include "serial/line_settings.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

TEST(LineSettings, ReadsFramesAndOptionsInAnyOrder) {
  using M = ModemLine;
  // The last two values of a row are dtr, then rts, whatever order the text has: "rts=on,dtr=off"
  // must still give off, on. Without a frame, 8N1 stays.
  const struct {
    const char* text;
    LineSettings line;
  } cases[] = {
      {"9600", {9600, 8, Parity::none, 1, false, M::keep, M::keep}},
      {"4800,8N2", {4800, 8, Parity::none, 2, false, M::keep, M::keep}},
      {"1200,7e1", {1200, 7, Parity::even, 1, false, M::keep, M::keep}},
      {"4800,8N2,rtscts", {4800, 8, Parity::none, 2, true, M::keep, M::keep}},
      {"4800,rtscts", {4800, 8, Parity::none, 1, true, M::keep, M::keep}},
      {"9600,8N1,dtr=off,rts=off", {9600, 8, Parity::none, 1, false, M::off, M::off}},
      {"9600,8N1,rts=on,dtr=off", {9600, 8, Parity::none, 1, false, M::off, M::on}},
      {"9600,dtr=on,rtscts", {9600, 8, Parity::none, 1, true, M::on, M::keep}},
      {"9600,8N1,RTSCTS,DTR=OFF", {9600, 8, Parity::none, 1, true, M::off, M::keep}},
      // ser2net's notation: parity, data bits, stop bits after the speed.
      {"4800n82", {4800, 8, Parity::none, 2, false, M::keep, M::keep}},
      {"9600N81", {9600, 8, Parity::none, 1, false, M::keep, M::keep}},
      {"1200e71,rtscts", {1200, 7, Parity::even, 1, true, M::keep, M::keep}},
      {"57600o82,dtr=off", {57600, 8, Parity::odd, 2, false, M::off, M::keep}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto line = read_line_settings(c.text).line;
    // Ends the test on a refused text, because dereferencing an empty optional below would be
    // undefined; later rows are then not tried.
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, c.line);
  }
}

// The first field that makes a text no line is named, with what is wrong
// with it; the lines these make are tested end to end.
TEST(LineSettings, NamesTheFieldThatIsRefusedAndWhy) {
  using P = LineProblem;
  // The word shows how far reading got: "4800x81" is blamed whole as a speed, "4800n92" just for
  // "n92", and "170n82" just for "170". When rts= and rtscts clash, the rts= field is named even
  // if rtscts comes last.
  const struct {
    const char* text;
    LineProblem problem;
    const char* word;
  } cases[] = {
      {"9600,8N1,", P::unknown_option, ""},
      {"9600,,8N1", P::unknown_option, ""},
      {"9600,8N1,xonxoff", P::unknown_option, "xonxoff"},
      {"9600,dtr=", P::unknown_option, "dtr="},
      {"9600,dtr=1", P::unknown_option, "dtr=1"},
      {"9600,rts=maybe", P::unknown_option, "rts=maybe"},
      {"9600,dtr", P::unknown_option, "dtr"},
      {"9600,rtscts ", P::unknown_option, "rtscts "},
      {"9600,-rtscts", P::unknown_option, "-rtscts"},
      {"9600,8N1,rtscts,rtscts", P::given_twice, "rtscts"},
      {"9600,dtr=on,dtr=off", P::given_twice, "dtr=off"},
      {"9600,rts=on,RTS=on", P::given_twice, "RTS=on"},
      {"9600,8N1,8N2", P::given_twice, "8N2"},
      {"4800n82,8N1", P::given_twice, "8N1"},
      {"9600,rtscts,8N1", P::misplaced_frame, "8N1"},
      {"9600,rtscts,rts=off", P::rts_with_rtscts, "rts=off"},
      {"9600,rts=on,dtr=on,rtscts", P::rts_with_rtscts, "rts=on"},
      {"4800n92", P::not_a_frame, "n92"},
      {"4800x81", P::not_a_speed, "4800x81"},
      {"4800n83", P::not_a_frame, "n83"},
      {"9600,9N1", P::not_a_frame, "9N1"},
      {"n81", P::not_a_speed, "n81"},
      {" 9600", P::not_a_speed, " 9600"},
      {"9600 rtscts,8N1", P::not_a_speed, "9600 rtscts"},
      {"", P::not_a_speed, ""},
      {"09600", P::not_a_speed, "09600"},
      {"12345678", P::not_a_speed, "12345678"},
      {"1", P::too_slow, "1"},
      {"170n82", P::too_slow, "170"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LineReading reading = read_line_settings(c.text);
    EXPECT_FALSE(reading.line.has_value());
    EXPECT_EQ(reading.problem, c.problem);
    // Case and blanks count here: "RTS=on" and "rtscts " must come back exactly as given.
    EXPECT_EQ(reading.word, c.word);
    EXPECT_FALSE(read_line_settings(c.text).line.has_value());
  }
}

// A speed from which the longest text a command makes, 64 characters in the
// longest character (12 bits), leaves within 4.5 s, and none slower.
TEST(LineSettings, TheSlowestSpeedLetsTheLongestTextLeaveWithinTheSignalBound) {
  const LineSettings slowest{171, 8, Parity::even, 2};
  // 1 start + 8 data + 1 parity + 2 stop bits.
  EXPECT_EQ(bits_per_character(slowest), 12);
  // 64 * 12 = 768 bits, which at 171 bits per second take 4491.2 ms, rounded up to 4492. At 170
  // they take 4518 ms, past the bound.
  EXPECT_LE(line_time_ms(64, slowest), 4500);
  EXPECT_GT(line_time_ms(64, LineSettings{170, 8, Parity::even, 2}), 4500);
  // The reader must take the bound itself; the "170n82" row above covers the refusal just below
  // it.
  ASSERT_TRUE(read_line_settings("171,8E2").line.has_value());
  EXPECT_EQ(*read_line_settings("171,8E2").line, slowest);
}

TEST(LineSettings, DescribesTheFrameAloneAndWithItsOptions) {
  const LineSettings plain{4800, 8, Parity::none, 2};
  EXPECT_EQ(describe(plain), "4800,8N2");
  EXPECT_EQ(describe_with_options(plain), "4800,8N2");
  const LineSettings wired{9600, 8, Parity::even, 1, true, ModemLine::off, ModemLine::keep};
  EXPECT_EQ(describe(wired), "9600,8E1");
  EXPECT_EQ(describe_with_options(wired), "9600,8E1,rtscts,dtr=off");
  // Given as rts, dtr, the options come out as dtr, rts, and the frame the text left out is
  // written as 8N1.
  EXPECT_EQ(describe_with_options(*read_line_settings("9600,rts=on,dtr=on").line),
            "9600,8N1,dtr=on,rts=on");
}

}  // namespace
}  // namespace zorvik::serial
