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

#include "child_process.h"

namespace zorvik::test_support {

namespace {

// The line as a client sets it: raw, 4800 baud, 8N1, no flow control.
void set_client_line(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

std::string zorvik_radio_binary() { return ZORVIK_RADIO_BINARY; }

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

RadioProcess::RadioProcess() {
  char directory[] = "/tmp/zorvik-radio-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  link_ = directory_ + "/radio";

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  const std::string program = zorvik_radio_binary();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    execl(program.c_str(), program.c_str(), "--link", link_.c_str(), "--state",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  out_ = out[0];
  if (pid_ < 0) return;

  const long long deadline = now_ms() + start_timeout_ms;
  while (first_line_.find('\n') == std::string::npos) {
    const long long left = deadline - now_ms();
    if (left <= 0 || !read_output(static_cast<int>(left))) return;
    first_line_ += output_;
    output_.clear();
  }
  const std::size_t end = first_line_.find('\n');
  device_ = first_line_.substr(0, end);
  output_ = first_line_.substr(end + 1);
}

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

bool RadioProcess::read_output(int wait_ms) {
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string RadioProcess::ask(const std::string& text, const std::string& last_answer) {
  const int fd = open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "(cannot open " + link_ + ": " + std::strerror(errno) + ")";
  set_client_line(fd);
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return "(cannot write)";
  }
  std::string reply;
  const long long deadline = now_ms() + answer_timeout_ms;
  auto complete = [&] {
    return reply.size() >= last_answer.size() &&
           reply.compare(reply.size() - last_answer.size(), last_answer.size(), last_answer) == 0;
  };
  while (!complete()) {
    const long long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // Keep the radio's log flowing, so its pipe never fills.
  read_output(0);
  return reply;
}

bool RadioProcess::wait_for_output(const std::string& text) {
  const long long deadline = now_ms() + output_timeout_ms;
  while (output_.find(text) == std::string::npos) {
    const long long left = deadline - now_ms();
    if (left <= 0 || !read_output(static_cast<int>(left))) return false;
  }
  return true;
}

std::string RadioProcess::stop(int signal) {
  if (pid_ <= 0 || reaped_) return output_;
  kill(pid_, signal);
  const long long deadline = now_ms() + stop_timeout_ms;
  for (;;) {
    const long long left = deadline - now_ms();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      break;
    }
    if (!read_output(static_cast<int>(left))) break;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output_;
}

}  // namespace zorvik::test_support
