#pragma once
// The check that a run left the radio's line as the program sets it up:
// 4800 baud, 8 data bits, no parity, 1 stop bit, receiver on, no flow
// control of either kind, raw input and output.

#include <gtest/gtest.h>
#include <termios.h>

namespace zorvik::test_support {

inline void expect_4800_8n1_raw(const termios& t) {
  EXPECT_EQ(cfgetispeed(&t), B4800);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB) << "parity";
  EXPECT_FALSE(t.c_cflag & CSTOPB) << "two stop bits";
  EXPECT_TRUE(t.c_cflag & CREAD) << "receiver on";
  EXPECT_FALSE(t.c_cflag & CRTSCTS) << "hardware flow control";
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY)) << "software flow control";
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG)) << "raw input";
  EXPECT_FALSE(t.c_oflag & OPOST) << "raw output";
}

}  // namespace zorvik::test_support
