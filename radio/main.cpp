// The virtual radio's entry: sets up the port, serves it until a signal
// ends the run, then cleans up.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "radio/log_output.h"
#include "radio/model.h"
#include "radio/options.h"
#include "radio/pty_port.h"
#include "radio/radio_state.h"
#include "radio/serve.h"

namespace {

int stop_pipe[2] = {-1, -1};

// How long the log may keep the radio from ending while its reader takes
// nothing at all.
constexpr int exit_patience_ms = 250;

// Opens /dev/null on each of standard input, output and error that is
// closed, so no descriptor the radio makes lands there (the stop pipe on
// descriptor 1 would take the log), and what it prints goes nowhere.
bool fill_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return false;
    // Lower ones are open by now, so it lands on `fd`.
    if (null != fd) return false;
  }
  return true;
}

// Empties the stop pipe, so a further signal can be told apart.
void drain_stop_pipe() {
  char bytes[64];
  while (::read(stop_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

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
  if (!fill_closed_standard_streams()) return 1;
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
  LogOutput log(1);
  LogOutput notes(2);
  log.line(port->path());
  Model model = *find_model(options.model);
  if (!options.id.empty()) model.id = options.id;
  if (options.short_status) model.status_tail = " ";
  notes.line("zorvik-radio: a virtual " + std::string(model.unknown_word) + " on " + port->path() +
             (options.link.empty() ? "" : ", linked from " + options.link) + ", 4800 baud 8N1" +
             (options.off ? ", switched off" : "") +
             (options.answer_delay_ms > 0
                  ? ", answering " + std::to_string(options.answer_delay_ms) + " ms late"
                  : "") +
             (options.auto_info ? ", auto information on" : "") + (options.deaf ? ", deaf" : "") +
             "; Ctrl-C ends it");

  RadioState state;
  state.auto_information = options.auto_info;
  serve(*port, state, stop_pipe[0],
        {options.off, options.answer_delay_ms, &model, options.deaf, options.reject,
         options.refusal, options.busy, options.push_every_ms},
        log, notes);

  if (options.print_state) log.text_beyond_limit("-- state at exit --\n" + describe(state));
  drain_stop_pipe();
  notes.finish(stop_pipe[0], exit_patience_ms);
  log.finish(stop_pipe[0], exit_patience_ms);
  port->remove_link();
  return 0;
}
