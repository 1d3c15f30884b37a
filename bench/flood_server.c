/* A hostile network peer for the benchmark: listens on a free loopback
 * port, prints the port, and floods every client it accepts, one at a time,
 * from the moment it connects until it goes: with "data", bytes of data;
 * with "telnet", telnet NOP commands without end.
 *
 *   flood_server data|telnet
 *
 * Runs until it is killed.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int gone(ssize_t n) { return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR); }

static void flood(int client, const char* chunk, size_t size) {
  static char sink[65536];
  for (;;) {
    struct pollfd p = {client, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && gone(recv(client, sink, sizeof sink, 0))) {
      return;
    }
    if ((p.revents & POLLOUT) && gone(send(client, chunk, size, MSG_DONTWAIT | MSG_NOSIGNAL))) {
      return;
    }
  }
}

int main(int argc, char** argv) {
  static char chunk[65536];
  const int telnet = argc > 1 && strcmp(argv[1], "telnet") == 0;
  for (size_t i = 0; i < sizeof chunk; ++i) {
    chunk[i] = telnet ? (char)(i % 2 == 0 ? 255 : 241) : 'x'; /* IAC NOP */
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, (struct sockaddr*)&address, &size) != 0) {
    perror("flood_server");
    return 1;
  }
  printf("%d\n", ntohs(address.sin_port));
  fflush(stdout);
  for (;;) {
    const int client = accept4(fd, NULL, NULL, SOCK_CLOEXEC);
    if (client < 0) continue;
    flood(client, chunk, sizeof chunk);
    close(client);
  }
}
