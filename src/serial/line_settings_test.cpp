/*
 * Checks which texts the line parser takes and refuses, and how a line is written back as text.
 * Accepted texts are compared as whole LineSettings values, so an option that lands in the wrong
 * field fails its row.
 */
#include "serial/line_settings.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

TEST(LineSettings, ReadsFramesAndOptionsInAnyOrder) {
  using M = ModemLine;
  // The last two values of a row are dtr, then rts, whatever order the text has: "rts=on,dtr=off"
  // gives M::off, M::on. In "4800n82" the last three characters are the frame, which leaves 4800
  // as the speed.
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
    const auto line = parse_line_settings(c.text);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, c.line);
  }
}

// Place matters as well as spelling. A frame is read only in the first field after a bare speed,
// so the 8N1 in "9600,rtscts,8N1" and "4800n82,8N1" is tried as an option and refused. A trailing
// comma leaves an empty field, which is no option either.
TEST(LineSettings, RefusesUnknownRepeatedAndContradictoryOptions) {
  for (const char* text : {"9600,8N1,",
                           "9600,,8N1",
                           "9600,8N1,xonxoff",
                           "9600,8N1,rtscts,rtscts",
                           "9600,dtr=on,dtr=off",
                           "9600,dtr=",
                           "9600,dtr=1",
                           "9600,rts=maybe",
                           "9600,rtscts,rts=off",
                           "9600,8N1,8N2",
                           "9600,rtscts,8N1",
                           "4800n82,8N1",
                           "4800n92",
                           "4800x81",
                           "4800n83",
                           "n81",
                           "9600,dtr",
                           "9600,rtscts ",
                           " 9600",
                           "9600,-rtscts"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_line_settings(text).has_value());
  }
}

TEST(LineSettings, DescribesTheFrameAloneAndWithItsOptions) {
  const LineSettings plain{4800, 8, Parity::none, 2};
  EXPECT_EQ(describe(plain), "4800,8N2");
  EXPECT_EQ(describe_with_options(plain), "4800,8N2");
  // `rts` is left at keep, so the text must not mention it.
  const LineSettings wired{9600, 8, Parity::even, 1, true, ModemLine::off, ModemLine::keep};
  EXPECT_EQ(describe(wired), "9600,8E1");
  EXPECT_EQ(describe_with_options(wired), "9600,8E1,rtscts,dtr=off");
  // Given as rts then dtr, written as dtr then rts: the output order is fixed. The 8N1 comes from
  // the defaults.
  EXPECT_EQ(describe_with_options(*parse_line_settings("9600,rts=on,dtr=on")),
            "9600,8N1,dtr=on,rts=on");
}

}  // namespace
}  // namespace zorvik::serial
