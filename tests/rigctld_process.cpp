/*
 * Starts rigctld on a free port with a temporary directory as its HOME, and passes signals and
 * stops on to the background server that holds it. If the program is missing or mkdtemp fails,
 * server_ stays empty: started() is then false, signal() does nothing and stop() returns an empty
 * string.
 */
#include "rigctld_process.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "child_process.h"
#include "radio_process.h"

namespace zorvik::test_support {

std::string rigctld_program() { return find_on_path("rigctld"); }

RigctldProcess::RigctldProcess(const std::string& device,
                               const std::vector<std::string>& extra_words) {
  const std::string program = rigctld_program();
  if (program.empty()) return;
  char directory[] = "/tmp/zorvik-rigctld-test-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  server_ = start_on_free_port(
      [&](int port) {
        std::vector<std::string> words = {
            "-m",   "2002", "-r",        device, "-s",
            "4800", "-T",   "127.0.0.1", "-t",   std::to_string(port)};
        // These follow the fixed words, so a test can add options such as -A with a password.
        words.insert(words.end(), extra_words.begin(), extra_words.end());
        // rigctld keeps its settings in HOME's .config: a HOME of its own
        // keeps the tests out of the user's.
        const GuardedExec command(program, words, {{"HOME", directory_}});
        return std::make_unique<BackgroundServer>(command, directory_ + "/rigctld.log", port,
                                                  start_timeout_ms);
      },
      port_);
}

RigctldProcess::~RigctldProcess() {
  // The server goes first, because its log and HOME lie in the directory removed next.
  server_.reset();
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string RigctldProcess::url() const { return "rigctld://127.0.0.1:" + std::to_string(port_); }

void RigctldProcess::signal(int signal) {
  if (server_) server_->signal(signal);
}

std::string RigctldProcess::stop(int signal) {
  return server_ ? server_->stop(signal, stop_timeout_ms) : std::string();
}

}  // namespace zorvik::test_support
