/* The floor for the benchmark: the least a program can do to send a control
 * text the way ZORVIK does. It opens the device, sets 4800 baud 8N1 raw and
 * writes the text one byte at a time, then closes the device. Nothing else:
 * no echo, no checks beyond the system calls' own results.
 *
 *   floor DEVICE TEXT
 */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "raw_line.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) return 1;
  if (set_raw_line(fd) != 0) return 1;
  const char* text = argv[2];
  const size_t length = strlen(text);
  for (size_t i = 0; i < length; ++i) {
    if (write(fd, text + i, 1) != 1) return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
