// The console on a Windows host: the standard handles, unbuffered.
//
// Everything goes through the handles with WriteFile and ReadFile, never
// through the C runtime's text mode, so no "\n" becomes "\r\n": output that
// is piped or redirected is byte for byte what the POSIX program writes. A
// console needs no carriage return of ours either: it starts a new line at
// column one on "\n" by itself.

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "console/report_line.h"
#include "console/terminal.h"

namespace zorvik::console {

namespace {

// Writes all of `text` to `handle` and returns how many bytes went. Gives up
// quietly when the reader has gone (a closed pipe) or on any other error.
std::size_t write_all(HANDLE handle, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t left = text.size() - done;
    const DWORD chunk = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) break;
    done += written;
  }
  return done;
}

// The writes to standard output and standard error, each stream's on a
// thread of its own, in the order they were asked for across both: a reader
// of both streams on one pipe (2>&1) sees them in that order. The standard
// handles are not opened for overlapped use, so a pipe that nobody reads
// holds a WriteFile for as long as it stays full, and nothing else bounds
// it: here the run waits for one only as long as it chooses, and goes on
// without it. Once it has given up waiting, order no longer holds one
// stream behind the other's stuck write. A write still held or queued when
// the program ends goes with it.
// How long a writer thread that is not held in a write is given to take
// what was queued for it: it does so at once, so this only covers the
// moment before the system runs it.
constexpr int handover_ms = 100;

class OrderedOutput {
 public:
  enum Stream { output = 0, errors = 1 };

  OrderedOutput(HANDLE output_handle, HANDLE errors_handle) {
    ::InitializeCriticalSection(&lock_);
    ::InitializeConditionVariable(&changed_);
    streams_[output].handle = output_handle;
    streams_[errors].handle = errors_handle;
    for (Writer& w : streams_) {
      w.owner = this;
      w.thread = ::CreateThread(nullptr, 0, &OrderedOutput::run, &w, 0, nullptr);
    }
  }
  OrderedOutput(const OrderedOutput&) = delete;
  OrderedOutput& operator=(const OrderedOutput&) = delete;

  bool running() const {
    return streams_[output].thread != nullptr && streams_[errors].thread != nullptr;
  }

  // Queues `text` for `stream`, behind everything queued before it.
  void queue(Stream stream, std::string_view text) {
    if (text.empty()) return;
    ::EnterCriticalSection(&lock_);
    auto& waiting = streams_[stream].waiting;
    // Text that follows the same stream's last, with nothing queued for the
    // other meanwhile, joins it as one write (what is being written has
    // been taken off the queue).
    if (!waiting.empty() && waiting.back().first == next_ - 1) {
      waiting.back().second.append(text.data(), text.size());
    } else {
      waiting.emplace_back(next_++, std::string(text));
    }
    ::WakeAllConditionVariable(&changed_);
    ::LeaveCriticalSection(&lock_);
  }

  // Waits, at most until `deadline`, until everything queued for `stream`
  // is written; when it is not, the streams stop waiting for each other.
  // A writer that is not held in a write takes what is queued for it at
  // once, so it is given `handover` for that even once `deadline` has
  // passed: a stream that is being read gets its text although the other
  // spent the budget.
  bool wait_written(Stream stream, const clock::Deadline& deadline,
                    const clock::Deadline& handover) {
    const Writer& w = streams_[stream];
    ::EnterCriticalSection(&lock_);
    bool idle;
    for (;;) {
      idle = first_pending(w) == none;
      if (idle) break;
      int left = deadline.left_ms();
      if (left == 0) {
        if (in_order_) {
          in_order_ = false;
          ::WakeAllConditionVariable(&changed_);
        }
        if (w.writing != none || handover.passed()) break;
        left = handover.left_ms();
      }
      ::SleepConditionVariableCS(&changed_, &lock_, static_cast<DWORD>(left));
    }
    ::LeaveCriticalSection(&lock_);
    return idle;
  }

 private:
  using Number = unsigned long long;
  static constexpr Number none = ~Number{0};

  struct Writer {
    OrderedOutput* owner = nullptr;
    HANDLE handle = nullptr;
    HANDLE thread = nullptr;
    std::deque<std::pair<Number, std::string>> waiting;  // by the order asked for
    Number writing = none;                               // what is being written
  };

  // The order number of the stream's earliest text not yet written.
  static Number first_pending(const Writer& w) {
    if (w.writing != none) return w.writing;
    return w.waiting.empty() ? none : w.waiting.front().first;
  }

  static DWORD WINAPI run(void* writer) {
    Writer& w = *static_cast<Writer*>(writer);
    w.owner->serve(w);
    return 0;
  }

  void serve(Writer& w) {
    const Writer& other = &w == &streams_[output] ? streams_[errors] : streams_[output];
    ::EnterCriticalSection(&lock_);
    for (;;) {
      // Each text waits until everything asked for before it, on the other
      // stream, is written.
      while (w.waiting.empty() || (in_order_ && first_pending(other) < w.waiting.front().first)) {
        ::SleepConditionVariableCS(&changed_, &lock_, INFINITE);
      }
      const std::string text = std::move(w.waiting.front().second);
      w.writing = w.waiting.front().first;
      w.waiting.pop_front();
      ::LeaveCriticalSection(&lock_);
      write_all(w.handle, text);
      ::EnterCriticalSection(&lock_);
      w.writing = none;
      ::WakeAllConditionVariable(&changed_);
    }
  }

  CRITICAL_SECTION lock_;
  CONDITION_VARIABLE changed_;
  Writer streams_[2];
  Number next_ = 0;
  bool in_order_ = true;
};

class WindowsTerminal final : public Terminal {
 public:
  explicit WindowsTerminal(clock::Clock& clock)
      : clock_(clock),
        output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        errors_(::GetStdHandle(STD_ERROR_HANDLE)),
        input_(::GetStdHandle(STD_INPUT_HANDLE)) {
    // A console (not a redirection) answers GetConsoleMode. Where it also
    // takes VT sequences, the screen is cleared the way the POSIX program
    // does it; the mode is put back as it was at the end of the run.
    if (::GetFileType(output_) == FILE_TYPE_PIPE || ::GetFileType(errors_) == FILE_TYPE_PIPE) {
      output_threads_ = new OrderedOutput(output_, errors_);
      // Without both threads, written here as they come; the one that did
      // start only ever sleeps, so what it uses is never freed.
      if (!output_threads_->running()) output_threads_ = nullptr;
    }
    output_is_console_ = ::GetConsoleMode(output_, &original_mode_) != 0;
    if (output_is_console_) {
      vt_sequences_ = (original_mode_ & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                      ::SetConsoleMode(output_, original_mode_ | ENABLE_PROCESSED_OUTPUT |
                                                    ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
      mode_changed_ = vt_sequences_ && (original_mode_ & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0;
    }
  }

  ~WindowsTerminal() override {
    if (mode_changed_) ::SetConsoleMode(output_, original_mode_);
  }

  bool write(std::string_view text) override {
    if (output_threads_ == nullptr) return write_all(output_, text) == text.size();
    output_threads_->queue(OrderedOutput::output, text);
    return written_within_budget(OrderedOutput::output);
  }

  std::size_t write_now(std::string_view text) override {
    if (output_threads_ == nullptr) return write_all(output_, text);
    output_threads_->queue(OrderedOutput::output, text);
    return text.size();
  }

  void clear() override {
    if (!output_is_console_) return;
    if (vt_sequences_) {
      // ESC [ H homes the cursor, ESC [ 2 J clears the whole screen.
      write(std::string_view("\x1b[H\x1b[2J"));
      return;
    }
    // An older console: blank every cell of the screen buffer with the
    // current colours and put the cursor at the top left.
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(output_, &screen)) return;
    const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    const COORD top_left{0, 0};
    DWORD done = 0;
    ::FillConsoleOutputCharacterA(output_, ' ', cells, top_left, &done);
    ::FillConsoleOutputAttribute(output_, screen.wAttributes, cells, top_left, &done);
    ::SetConsoleCursorPosition(output_, top_left);
  }

  void report(std::string_view line) override { report_made(report_line(line)); }

  void report_whole(std::string_view line) override {
    report_made(report_line(line, LongWords::kept));
  }

  std::string_view read_some() override {
    // ReadFile returns what is there without waiting for more: a line from
    // the console, what a pipe holds. From the console a line at most of
    // 256 bytes, as an operator types; from anything else the whole buffer,
    // so that a long stream takes few reads. The end of a pipe or file,
    // Ctrl-Z at the start of a console line, and any read error all read as
    // the end of the input.
    // The buffer is made at the first read, as large as its reads: a run
    // that reads nothing holds none.
    if (!buffer_) {
      read_size_ = ::GetFileType(input_) == FILE_TYPE_CHAR ? terminal_read : stream_read;
      buffer_.reset(new char[read_size_]);  // not zeroed: read fills it
    }
    DWORD n = 0;
    if (!::ReadFile(input_, buffer_.get(), read_size_, &n, nullptr) || n == 0) return {};
    return std::string_view(buffer_.get(), n);
  }

 private:
  // Writes a report's whole line to standard error, after everything before
  // it, within what is left of the budget.
  void report_made(const std::string& made) {
    if (output_threads_ == nullptr) {
      write_all(errors_, made);
      return;
    }
    output_threads_->queue(OrderedOutput::errors, made);
    written_within_budget(OrderedOutput::errors);
  }

  // Waits until everything queued for `stream` is written, at most as long
  // as is left of the run's output budget, and takes what it waited from it.
  bool written_within_budget(OrderedOutput::Stream stream) {
    const clock::Deadline budget(clock_, budget_left_ms_);
    const bool idle =
        output_threads_->wait_written(stream, budget, clock::Deadline(clock_, handover_ms));
    budget_left_ms_ = budget.left_ms();
    return idle;
  }

  clock::Clock& clock_;
  HANDLE output_;
  // Only when either output is a pipe, the one kind of output whose writes
  // can be held for ever; a console or a file takes them as they come. Never
  // freed: a thread may still be held in a write when the terminal goes,
  // and it ends with the process.
  OrderedOutput* output_threads_ = nullptr;
  int budget_left_ms_ = output_bound_ms;
  HANDLE errors_;
  HANDLE input_;
  bool output_is_console_ = false;
  bool vt_sequences_ = false;
  bool mode_changed_ = false;
  DWORD original_mode_ = 0;
  static constexpr DWORD terminal_read = 256;
  static constexpr DWORD stream_read = 64 * 1024;  // as much as one read of a pipe brings
  DWORD read_size_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::unique_ptr<Terminal> make_host_terminal(clock::Clock& clock) {
  return std::make_unique<WindowsTerminal>(clock);
}

}  // namespace zorvik::console
