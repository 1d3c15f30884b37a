#include "run/echo.h"

namespace zorvik::run {

void Echo::show(std::string_view text) {
  // Once something waits, the rest queues behind it, so the order holds.
  if (waiting_.empty()) text.remove_prefix(terminal_.write_now(text));
  if (!text.empty()) waiting_ += text;
}

void Echo::not_sent(char ch) {
  std::string line(1, ch);
  line += "Error sending: ";
  line += ch;
  line += '\n';
  show(line);
}

void Echo::finish() {
  // Even with nothing waiting here the terminal may still be writing what
  // it took (on Windows a thread does): an empty write waits for that too.
  const bool shown = terminal_.write(waiting_);
  waiting_.clear();
  if (!shown) {
    terminal_.report("standard output is not being read; the rest of the echo was dropped");
  }
}

}  // namespace zorvik::run
