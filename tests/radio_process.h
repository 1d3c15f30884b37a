#pragma once
// Runs the built zorvik-radio in the background for end-to-end tests, its
// port linked from a fresh temporary directory and --state given, and talks
// to it as a client would. Every wait is bounded, so a radio that hangs
// fails its test instead of hanging the suite.

#include <sys/types.h>

#include <string>

namespace zorvik::test_support {

class RadioProcess {
 public:
  // Starts the radio and reads its first line, the port's device path;
  // `started()` tells whether that worked within `start_timeout_ms`.
  RadioProcess();
  // Kills a radio still running and removes the temporary directory.
  ~RadioProcess();
  RadioProcess(const RadioProcess&) = delete;
  RadioProcess& operator=(const RadioProcess&) = delete;

  bool started() const { return !device_.empty(); }
  const std::string& device() const { return device_; }  // /dev/pts/N
  const std::string& link() const { return link_; }      // for ZORVIK_COM1

  // Opens the port as a client does (raw, 4800 baud, 8N1), writes `text`,
  // reads until what came ends with `last_answer` ("" = reads nothing) or
  // `answer_timeout_ms` has passed, and closes. Returns what was read.
  std::string ask(const std::string& text, const std::string& last_answer);

  // True once the radio's output holds `text`; waits at most
  // `output_timeout_ms` for it.
  bool wait_for_output(const std::string& text);

  // Sends `signal`, waits (at most `stop_timeout_ms`, then kills it) until
  // the radio has exited, and returns all it printed after the device path.
  std::string stop(int signal);

  // After `stop`: the exit status, or -1 when it did not exit normally.
  int exit_status() const { return exit_status_; }

  static constexpr int start_timeout_ms = 5000;
  static constexpr int answer_timeout_ms = 3000;
  static constexpr int output_timeout_ms = 3000;
  static constexpr int stop_timeout_ms = 5000;

 private:
  // Reads what the radio has printed, waiting at most `wait_ms` for more.
  // False at the end of its output.
  bool read_output(int wait_ms);

  pid_t pid_ = -1;
  int out_ = -1;  // the radio's standard output and error, together
  std::string directory_;
  std::string link_;
  std::string device_;
  std::string output_;  // everything after the device path's line
  std::string first_line_;
  int exit_status_ = -1;
  bool reaped_ = false;
};

// The path of the built zorvik-radio binary.
std::string zorvik_radio_binary();

// The full path of `program` found on PATH, or "" when it is not there.
std::string find_on_path(const std::string& program);

}  // namespace zorvik::test_support
