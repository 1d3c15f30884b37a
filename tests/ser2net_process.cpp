/*
 * Writes a configuration into a temporary directory and runs ser2net on it. The constructor hands
 * start_on_free_port a callback that builds the server for a given port; server_ stays null if the
 * program or directory is lacking, which started, log and stop allow for. The destructor undoes
 * this in reverse.
 */
#include "ser2net_process.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "child_process.h"

namespace zorvik::test_support {

std::string ser2net_program() {
  for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

Ser2netProcess::Ser2netProcess(const std::string& device, Form form,
                               const std::string& connector_line)
    : form_(form) {
  const std::string program = ser2net_program();
  if (program.empty()) return;
  // A writable array, since mkdtemp replaces the X's in place.
  char directory[] = "/tmp/zorvik-ser2net-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  const std::string config_path = directory_ + "/ser2net.yaml";
  const std::string log_path = directory_ + "/ser2net.log";
  // In the foreground (-n), its pid file in our directory (-P), and no
  // UUCP lock files in /var/lock (-u) for a pseudo-terminal that is ours.
  const GuardedExec command(program,
                            {"-n", "-u", "-P", directory_ + "/ser2net.pid", "-c", config_path});
  server_ = start_on_free_port(
      [&](int port) {
        // One connection; "local" ignores the modem lines, as zorvik does.
        const std::string accepter = std::string(form == Form::rfc2217 ? "telnet(rfc2217)," : "") +
                                     "tcp,127.0.0.1," + std::to_string(port);
        configuration_ = "connection: &radio\n  accepter: " + accepter +
                         "\n  connector: serialdev," + device + "," + connector_line + ",local\n";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the server starts.
        std::ofstream(config_path) << configuration_;
        return std::make_unique<BackgroundServer>(command, log_path, port, start_timeout_ms);
      },
      port_);
}

Ser2netProcess::~Ser2netProcess() {
  // The server goes first, as it uses the files below.
  server_.reset();
  if (!directory_.empty()) {
    // rmdir removes only an empty directory, so any further file made there must be listed here.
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
  return server_ ? server_->stop(signal, stop_timeout_ms) : std::string();
}

}  // namespace zorvik::test_support
