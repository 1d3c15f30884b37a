// The virtual radio's entry: sets up the port, serves it until a signal
// ends the run, then cleans up.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "radio/options.h"
#include "radio/pty_port.h"
#include "radio/radio_state.h"
#include "radio/serve.h"

namespace {

int stop_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  const char byte = 0;
  const ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
  (void)ignored;
}

bool catch_stop_signals() {
  if (::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (::sigaction(signal, &action, nullptr) != 0) return false;
  }
  // A log reader that goes away must not end the radio.
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zorvik::radio;
  Options options;
  const std::string problem =
      parse_options(std::vector<std::string_view>(argv + 1, argv + argc), options);
  if (!problem.empty()) {
    std::fprintf(stderr, "zorvik-radio: %s\n%s", problem.c_str(), usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (!catch_stop_signals()) {
    std::perror("zorvik-radio: cannot catch signals");
    return 1;
  }

  std::string error;
  const auto port = PtyPort::create(error);
  if (!port) {
    std::fprintf(stderr, "zorvik-radio: %s\n", error.c_str());
    return 1;
  }
  if (!options.link.empty()) {
    error = port->make_link(options.link);
    if (!error.empty()) {
      std::fprintf(stderr, "zorvik-radio: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("%s\n", port->path().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "zorvik-radio: a virtual TS-440 on %s%s%s, 4800 baud 8N1; Ctrl-C ends it\n",
               port->path().c_str(), options.link.empty() ? "" : ", linked from ",
               options.link.c_str());

  RadioState state;
  serve(*port, state, stop_pipe[0], stdout);

  if (options.print_state) {
    std::printf("-- state at exit --\n%s", describe(state).c_str());
    std::fflush(stdout);
  }
  port->remove_link();
  return 0;
}
