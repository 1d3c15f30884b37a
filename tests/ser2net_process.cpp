#include "ser2net_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "child_process.h"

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

std::string ser2net_program() {
  for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

bool listening_on_loopback(int port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;  // TCP_LISTEN
  }
  return false;
}

int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

Ser2netProcess::Ser2netProcess(const std::string& device, Form form,
                               const std::string& connector_line)
    : form_(form) {
  const std::string program = ser2net_program();
  if (program.empty()) return;
  char directory[] = "/tmp/zorvik-ser2net-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  port_ = free_loopback_port();
  if (port_ == 0) return;

  // One connection; "local" ignores the modem lines, as zorvik does.
  const std::string accepter = std::string(form == Form::rfc2217 ? "telnet(rfc2217)," : "") +
                               "tcp,127.0.0.1," + std::to_string(port_);
  configuration_ = "connection: &radio\n  accepter: " + accepter + "\n  connector: serialdev," +
                   device + "," + connector_line + ",local\n";
  const std::string config_path = directory_ + "/ser2net.yaml";
  std::ofstream(config_path) << configuration_;
  const std::string log_path = directory_ + "/ser2net.log";

  // In the foreground (-n), its pid file in our directory (-P), and no
  // UUCP lock files in /var/lock (-u) for a pseudo-terminal that is ours.
  const GuardedExec command(program,
                            {"-n", "-u", "-P", directory_ + "/ser2net.pid", "-c", config_path});
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) return;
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
      log_ = file_text(log_path);
      return;
    }
    pause_ms(5);
  }
}

Ser2netProcess::~Ser2netProcess() {
  stop(SIGKILL);
  if (!directory_.empty()) {
    for (const char* name : {"/ser2net.yaml", "/ser2net.log", "/ser2net.pid"}) {
      unlink((directory_ + name).c_str());
    }
    rmdir(directory_.c_str());
  }
}

std::string Ser2netProcess::url() const {
  return std::string(form_ == Form::rfc2217 ? "rfc2217://" : "socket://") +
         "127.0.0.1:" + std::to_string(port_);
}

std::string Ser2netProcess::stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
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
    log_ = file_text(directory_ + "/ser2net.log");
  }
  return log_;
}

}  // namespace zorvik::test_support
