/* The line the benchmark's reference programs set, as zorvik sets it by
 * default: 4800 baud, 8N1, raw, no flow control, the modem lines ignored.
 * Returns 0, or -1 when tcgetattr or tcsetattr fails. */
#ifndef ZORVIK_BENCH_RAW_LINE_H
#define ZORVIK_BENCH_RAW_LINE_H

#include <termios.h>

static inline int set_raw_line(int fd) {
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return -1;
  cfmakeraw(&t);
  t.c_cflag &= ~(tcflag_t)(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  return tcsetattr(fd, TCSANOW, &t);
}

#endif
