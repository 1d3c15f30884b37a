/* The floors for the benchmark: the least a program can do to send a
 * control text. It opens the device; where it is a terminal, sets 4800
 * baud 8N1 raw (a file or /dev/null has no line to set); writes the text in
 * one write, or with "each" one byte a write, as a program does that sends
 * a character only once the one before it has gone; then closes the device.
 * Nothing else: no echo, no checks beyond the system calls' own results.
 *
 *   floor DEVICE TEXT [each]
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "raw_line.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "each") == 0)) return 2;
  const int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) return 1;
  if (set_raw_line(fd) != 0 && errno != ENOTTY) return 1;
  const char* text = argv[2];
  const size_t length = strlen(text);
  if (argc == 4) {
    for (size_t i = 0; i < length; ++i) {
      if (write(fd, text + i, 1) != 1) return 1;
    }
  } else if (write(fd, text, length) != (ssize_t)length) {
    return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
