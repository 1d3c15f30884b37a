/*
 * Forks a server, then watches the kernel's socket table until that very process, or some other,
 * listens on the wanted loopback port. The constructor does all the waiting and stop() does the
 * ending; the destructor goes through stop() too, so the child is reaped on either path. A pid_
 * above zero means there is a child still to be reaped, and it is reset as soon as one has been.
 * The port helpers below choose or occupy loopback ports, and start_on_free_port joins the two
 * halves by retrying when a chosen port was lost.
 */
#include "background_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_files.h"

namespace zorvik::test_support {

namespace {

// 1500 ms becomes 1 s and 500,000,000 ns. nanosleep writes the unslept rest back into `t`, so a
// signal does not shorten the pause.
void pause_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

BackgroundServer::BackgroundServer(const GuardedExec& command, std::string log_path, int port,
                                   int start_timeout_ms)
    : log_path_(std::move(log_path)) {
  const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) return;
  // Closed in the child by its exec (or its end): until then the child
  // holds copies of all our descriptors, listening sockets among them.
  int execed[2];
  {
    // Held until our write end is closed, so that no child forked by start_child in another thread
    // can inherit that end and delay the hangup awaited below.
    const std::lock_guard<std::mutex> hold(spawn_mutex());
    if (pipe2(execed, O_CLOEXEC) != 0) {
      close(log);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(log, 1);
      dup2(log, 2);
      command.exec();
    }
    close(log);
    close(execed[1]);
  }
  const long long deadline = now_ms() + start_timeout_ms;
  if (pid_ > 0) {
    // Nothing is ever written to this pipe: poll returns on the hangup when the child's copy of
    // the write end closes.
    pollfd p{execed[0], POLLIN, 0};
    while (poll(&p, 1, start_timeout_ms) < 0 && errno == EINTR) {
    }
  }
  close(execed[0]);
  if (pid_ < 0) return;
  while (now_ms() < deadline) {
    const Listener listener = loopback_listener(port, pid_);
    if (listener == Listener::owner) {
      started_ = true;
      return;
    }
    if (listener == Listener::other) {
      port_taken_ = true;
      stop(SIGKILL, 0);
      return;
    }
    int status = 0;
    // It ended by itself and is now reaped. Clearing pid_ keeps signal() and stop() from reaching
    // a process that later gets the same number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      log_ = file_contents(log_path_);
      return;
    }
    pause_ms(5);
  }
}

BackgroundServer::~BackgroundServer() { stop(SIGKILL, 0); }

void BackgroundServer::signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string BackgroundServer::stop(int signal, int stop_timeout_ms) {
  if (pid_ > 0) {
    kill(pid_, signal);
    kill(pid_, SIGCONT);
    const long long deadline = now_ms() + stop_timeout_ms;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      // With a timeout of 0, as the destructor passes, a child not gone at the first look is
      // killed here, and the blocking wait then reaps it.
      if (now_ms() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      pause_ms(5);
    }
    pid_ = -1;
    log_ = file_contents(log_path_);
  }
  return log_;
}

Listener loopback_listener(int port, pid_t owner) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string inode;
  std::string line;
  std::getline(table, line);  // the heading
  while (inode.empty() && std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, number;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> number;
    if (local == wanted && state == "0A") inode = number;  // TCP_LISTEN
  }
  if (inode.empty()) return Listener::none;
  const std::string socket_name = "socket:[" + inode + "]";
  const std::string fds = "/proc/" + std::to_string(owner) + "/fd";
  DIR* dir = opendir(fds.c_str());
  // A descriptor folder that cannot be opened proves no ownership, so the listener counts as
  // another's.
  if (dir == nullptr) return Listener::other;
  Listener listener = Listener::other;
  while (const dirent* entry = readdir(dir)) {
    char target[64];
    const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == socket_name) {
      listener = Listener::owner;
      break;
    }
  }
  closedir(dir);
  return listener;
}

namespace {

// A TCP socket bound to 127.0.0.1 on a port the system picks, and the port
// (0 when there is none).
int bound_loopback_socket(int& port) {
  port = 0;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  return fd;
}

}  // namespace

std::unique_ptr<BackgroundServer> start_on_free_port(
    const std::function<std::unique_ptr<BackgroundServer>(int port)>& start, int& port) {
  constexpr int attempts = 5;
  std::unique_ptr<BackgroundServer> server;
  // `start` must not return null, as its result is used at once. After the fifth lost port the
  // last server is returned all the same, so callers still have to check started().
  for (int attempt = 0; attempt < attempts; ++attempt) {
    port = free_loopback_port();
    if (port == 0) return nullptr;
    server = start(port);
    if (!server->port_taken()) break;
  }
  return server;
}

int free_loopback_port() {
  int port = 0;
  const int fd = bound_loopback_socket(port);
  if (fd >= 0) close(fd);
  return port;
}

HeldLoopbackPort::HeldLoopbackPort(Kind kind) {
  fd_ = bound_loopback_socket(port_);
  // A socket that cannot listen reports port 0 like one that was never bound; its descriptor stays
  // open until the destructor.
  if (fd_ >= 0 && kind == Kind::listening && listen(fd_, 1) != 0) port_ = 0;
}

HeldLoopbackPort::~HeldLoopbackPort() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace zorvik::test_support
