#pragma once
// Runs the built zorvik-radio in the background for end-to-end tests, its
// port linked from a fresh temporary directory and --state given, and talks
// to it as a client would. Every wait is bounded, so a radio that hangs
// fails its test instead of hanging the suite.

#include <sys/types.h>

#include <sstream>
#include <string>
#include <vector>

namespace zorvik::test_support {

// What the radio printed, a line at a time.
using Lines = std::vector<std::string>;

inline Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool contains(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// What the radio printed by the time it stopped: its log, one line per
// command (without its start-up line and the notes in brackets about
// unread answers), the command of each of those lines (the text before the
// two blanks), and its state at exit; and all of it, for failure messages.
struct RadioReport {
  Lines log;
  Lines commands;
  Lines state;
  std::string output;
};

inline RadioReport report_of(const std::string& output) {
  RadioReport report;
  report.output = output;
  bool in_state = false;
  for (const std::string& line : lines_of(output)) {
    if (line == "-- state at exit --") {
      in_state = true;
    } else if (in_state) {
      report.state.push_back(line);
    } else if (line.rfind("zorvik-radio: ", 0) != 0 && line.rfind("(", 0) != 0) {
      report.log.push_back(line);
      report.commands.push_back(line.substr(0, line.find(";  ") + 1));
    }
  }
  return report;
}

// `text` cut into the commands the radio sees, each with its ";".
inline Lines commands_of(const std::string& text) {
  Lines commands;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
    commands.push_back(text.substr(start, end - start + 1));
  }
  return commands;
}

// Where the radio's standard output and error go.
enum class RadioOutput {
  read,        // one pipe for both, which the test reads as it goes
  unread,      // one pipe for both, read only by `wait_for_output`
  closed,      // standard output and error closed
  all_closed,  // standard input, output and error closed
};

class RadioProcess {
 public:
  // Starts the radio and waits (at most `start_timeout_ms`) until it is
  // ready: its first line, the port's device path, has come, or with its
  // output not read, the link leads to the port. `started()` tells whether
  // that worked.
  RadioProcess();
  // The same, with `extra_words` after "--link PATH --state".
  explicit RadioProcess(const std::vector<std::string>& extra_words,
                        RadioOutput output = RadioOutput::read);
  // Kills a radio still running and removes the temporary directory.
  ~RadioProcess();
  RadioProcess(const RadioProcess&) = delete;
  RadioProcess& operator=(const RadioProcess&) = delete;

  bool started() const { return !device_.empty(); }
  const std::string& device() const { return device_; }  // /dev/pts/N
  const std::string& link() const { return link_; }      // for ZORVIK_COM1

  // The test's end of the radio's output pipe; -1 when its output is closed.
  int output_pipe() const { return out_; }

  // Opens the port as a client does (raw, 4800 baud, 8N1), writes `text`,
  // reads until what came ends with `last_answer` ("" = reads nothing) or
  // `answer_timeout_ms` has passed, and closes. Returns what was read.
  std::string ask(const std::string& text, const std::string& last_answer);

  // True once the radio's output holds `text`; waits at most
  // `output_timeout_ms` for it.
  bool wait_for_output(const std::string& text);

  // Sends `signal`, waits (at most `stop_timeout_ms`, then kills it) until
  // the radio has exited, and returns all it printed after the device path
  // (with its output read as it goes; otherwise what was read so far).
  std::string stop(int signal);

  // After `stop`: the exit status, or -1 when it did not exit normally
  // (also when it had to be killed).
  int exit_status() const { return exit_status_; }

  static constexpr int start_timeout_ms = 5000;
  static constexpr int answer_timeout_ms = 3000;
  static constexpr int output_timeout_ms = 3000;
  static constexpr int stop_timeout_ms = 5000;

 private:
  // Reads what the radio has printed, waiting at most `wait_ms` for more.
  // False at the end of its output.
  bool read_output(int wait_ms);
  bool wait_for_first_line();
  bool wait_for_link();

  pid_t pid_ = -1;
  int out_ = -1;  // the radio's standard output and error, together
  RadioOutput output_mode_ = RadioOutput::read;
  std::string directory_;
  std::string link_;
  std::string device_;
  std::string output_;  // everything after the device path's line
  std::string first_line_;
  int exit_status_ = -1;
  bool reaped_ = false;
};

// A client on the radio's port, opened as ask() opens it, that stays open
// across several reads.
class RadioClient {
 public:
  explicit RadioClient(const std::string& path);
  ~RadioClient();
  RadioClient(const RadioClient&) = delete;
  RadioClient& operator=(const RadioClient&) = delete;

  // "" when the port is open, or why it is not.
  const std::string& problem() const { return problem_; }

  bool send(const std::string& text);

  // Reads until all that came since the last read ends with `last` or
  // `wait_ms` has passed; with `last` "", reads for all of `wait_ms`.
  // Returns what came.
  std::string read(const std::string& last, int wait_ms);

 private:
  int fd_ = -1;
  std::string problem_;
};

// The path of the built zorvik-radio binary.
std::string zorvik_radio_binary();

// The full path of `program` found on PATH, or "" when it is not there.
std::string find_on_path(const std::string& program);

}  // namespace zorvik::test_support
