#include "rigctld_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "child_process.h"
#include "radio_process.h"
#include "ser2net_process.h"

namespace zorvik::test_support {

namespace {

void pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string rigctld_program() { return find_on_path("rigctld"); }

RigctldProcess::RigctldProcess(const std::string& device,
                               const std::vector<std::string>& extra_words) {
  const std::string program = rigctld_program();
  if (program.empty()) return;
  port_ = free_loopback_port();
  if (port_ == 0) return;
  char directory[] = "/tmp/zorvik-rigctld-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  log_path_ = directory_ + "/rigctld.log";
  const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) return;
  std::vector<std::string> words = {"-m",   "2002", "-r",        device, "-s",
                                    "4800", "-T",   "127.0.0.1", "-t",   std::to_string(port_)};
  words.insert(words.end(), extra_words.begin(), extra_words.end());
  // rigctld keeps its settings in HOME's .config: a HOME of its own keeps
  // the tests out of the user's.
  const GuardedExec command(program, words, {{"HOME", directory_}});
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    command.exec();
  }
  close(log);
  if (pid_ < 0) return;
  const long long deadline = now_ms() + start_timeout_ms;
  while (now_ms() < deadline) {
    if (listening_on_loopback(port_)) {
      started_ = true;
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      log_ = file_text(log_path_);
      return;
    }
    pause_ms(5);
  }
}

RigctldProcess::~RigctldProcess() {
  stop(SIGKILL);
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string RigctldProcess::url() const { return "rigctld://127.0.0.1:" + std::to_string(port_); }

void RigctldProcess::signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string RigctldProcess::stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    kill(pid_, SIGCONT);  // one that was stopped acts on it
    const long long deadline = now_ms() + stop_timeout_ms;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (now_ms() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      pause_ms(5);
    }
    pid_ = -1;
    log_ = file_text(log_path_);
  }
  return log_;
}

}  // namespace zorvik::test_support
