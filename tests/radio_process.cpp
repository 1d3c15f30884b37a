/*
 * Runs zorvik-radio as a child process in a temporary directory of its own and talks to it through
 * the link it makes there. The constructor returns once the radio is ready or its start has
 * failed, having learnt the device path from the first output line or from the link. Each `ask` is
 * a new client that opens the port and closes it again. Output gathers in `output_`, where
 * `wait_for_output` searches it and `stop` returns it. `reaped_` records that the child has been
 * waited for, after which its pid must not be signalled.
 */
#include "radio_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"

namespace zorvik::test_support {

namespace {

// The line as a client sets it: raw, 4800 baud, 8N1, no flow control.
void set_client_line(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  // CSIZE is a mask of several bits, so it has to be cleared before CS8 is set.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

std::string zorvik_radio_binary() { return ZORVIK_RADIO_BINARY; }

// Tries the folders in order and returns the first match, or an empty string if there is none. An
// empty entry stands for the current folder: with "/a::/b", the program x is looked for as /a/x,
// ./x and /b/x.
std::string find_on_path(const std::string& program) {
  const char* path = getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

RadioProcess::RadioProcess() : RadioProcess(std::vector<std::string>{}) {}

RadioProcess::RadioProcess(const std::vector<std::string>& extra_words, RadioOutput output)
    : output_mode_(output) {
  char directory[] = "/tmp/zorvik-radio-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  link_ = directory_ + "/radio";

  std::vector<std::string> words = {"--link", link_, "--state"};
  words.insert(words.end(), extra_words.begin(), extra_words.end());
  // Built before the fork, so that the child has little left to do but arrange its descriptors and
  // exec.
  const GuardedExec command(zorvik_radio_binary(), words);
  int out[2] = {-1, -1};
  const bool closed = output == RadioOutput::closed || output == RadioOutput::all_closed;
  // Both ends close on exec, but the copies dup2 makes at 1 and 2 do not, so the radio keeps just
  // its standard streams.
  if (!closed && pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    if (closed) {
      if (output == RadioOutput::all_closed) close(0);
      close(1);
      close(2);
    } else {
      dup2(out[1], 1);
      dup2(out[1], 2);
    }
    command.exec();
  }
  // The radio must hold the only write ends. With this one open, reading would never reach the end
  // of the output, which `stop` takes as the sign of the radio's exit.
  if (out[1] >= 0) close(out[1]);
  out_ = out[0];
  if (pid_ < 0) return;
  // The first line is read only in `read` mode: with closed streams there is no pipe, and in
  // `unread` mode the pipe must be left alone to fill.
  if (output == RadioOutput::read) {
    wait_for_first_line();
  } else {
    wait_for_link();
  }
}

bool RadioProcess::wait_for_first_line() {
  const long long deadline = now_ms() + start_timeout_ms;
  while (first_line_.find('\n') == std::string::npos) {
    const long long left = deadline - now_ms();
    if (left <= 0 || !read_output(static_cast<int>(left))) return false;
    first_line_ += output_;
    output_.clear();
  }
  const std::size_t end = first_line_.find('\n');
  device_ = first_line_.substr(0, end);
  // What came after the first line goes back into `output_`: "/dev/pts/5\nabc" gives the device
  // "/dev/pts/5" and leaves "abc".
  output_ = first_line_.substr(end + 1);
  return true;
}

// The radio makes its link once its port is ready, just before it serves.
bool RadioProcess::wait_for_link() {
  const long long deadline = now_ms() + start_timeout_ms;
  while (now_ms() < deadline) {
    char target[256] = {};
    const ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
    if (n > 0) {
      device_.assign(target, static_cast<std::size_t>(n));
      return true;
    }
    int status = 0;
    // Notices a radio that ended before making its link, instead of waiting out the whole time.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return false;
    }
    usleep(10'000);
  }
  return false;
}

// A radio killed here cannot remove its link, so that is done for it, and before rmdir, which
// takes only an empty directory.
RadioProcess::~RadioProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (out_ >= 0) close(out_);
  if (!directory_.empty()) {
    unlink(link_.c_str());
    rmdir(directory_.c_str());
  }
}

// False means the end of the output or a read error. Running out of time returns true with nothing
// added, so callers must keep a deadline of their own.
bool RadioProcess::read_output(int wait_ms) {
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// A client that fails is reported as text in parentheses, which no expected answer matches. With
// `last_answer` empty the port is closed without reading.
std::string RadioProcess::ask(const std::string& text, const std::string& last_answer) {
  std::string reply;
  {
    RadioClient client(link_);
    if (!client.problem().empty()) return "(" + client.problem() + ")";
    if (!client.send(text)) return "(cannot write)";
    if (!last_answer.empty()) reply = client.read(last_answer, answer_timeout_ms);
  }
  // Keep the radio's log flowing, so its pipe never fills.
  if (output_mode_ == RadioOutput::read) read_output(0);
  return reply;
}

// Searches everything gathered since the start, so text that came earlier matches at once. In
// `unread` mode this is what first drains the pipe.
bool RadioProcess::wait_for_output(const std::string& text) {
  const long long deadline = now_ms() + output_timeout_ms;
  while (output_.find(text) == std::string::npos) {
    const long long left = deadline - now_ms();
    if (left <= 0 || !read_output(static_cast<int>(left))) return false;
  }
  return true;
}

// A second call sends no signal and returns the same output. A radio that outlasts the time limit
// is killed, which leaves the exit status at -1.
std::string RadioProcess::stop(int signal) {
  if (pid_ <= 0 || reaped_) return output_;
  kill(pid_, signal);
  const long long deadline = now_ms() + stop_timeout_ms;
  int status = 0;
  bool exited = false;
  while (!exited) {
    const long long left = deadline - now_ms();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      break;
    }
    if (output_mode_ == RadioOutput::read) {
      // Its output ends when it exits.
      if (!read_output(static_cast<int>(left))) break;
    } else {
      exited = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!exited) usleep(10'000);
    }
  }
  while (!exited && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output_;
}

RadioClient::RadioClient(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    problem_ = "cannot open " + path + ": " + std::strerror(errno);
    return;
  }
  set_client_line(fd_);
}

RadioClient::~RadioClient() {
  if (fd_ >= 0) close(fd_);
}

bool RadioClient::send(const std::string& text) {
  return fd_ >= 0 && write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Stops when the reply ends with `last`, so "?;ID004;" completes "ID004;". With `last` empty it
// listens for the whole `wait_ms`. On a timeout it returns what has come so far.
std::string RadioClient::read(const std::string& last, int wait_ms) {
  std::string reply;
  const long long deadline = now_ms() + wait_ms;
  auto complete = [&] {
    return !last.empty() && reply.size() >= last.size() &&
           reply.compare(reply.size() - last.size(), last.size(), last) == 0;
  };
  while (fd_ >= 0 && !complete()) {
    const long long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
  }
  return reply;
}

}  // namespace zorvik::test_support
