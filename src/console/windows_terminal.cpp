// The console on a Windows host: the standard handles, unbuffered.
//
// Everything goes through the handles with WriteFile and ReadFile, never
// through the C runtime's text mode, so no "\n" becomes "\r\n": output that
// is piped or redirected is byte for byte what the POSIX program writes. A
// console needs no carriage return of ours either: it starts a new line at
// column one on "\n" by itself.

#include <windows.h>

#include <string>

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

// Standard output's writes, made on a thread of their own. The standard
// handles are not opened for overlapped use, so a pipe that nobody reads
// holds a WriteFile for as long as it stays full, and nothing else bounds
// it: here the run waits for one only as long as it chooses, and goes on
// without it. A write still held when the program ends goes with it.
class OutputThread {
 public:
  explicit OutputThread(HANDLE handle) : handle_(handle) {
    ::InitializeCriticalSection(&lock_);
    ::InitializeConditionVariable(&changed_);
    thread_ = ::CreateThread(nullptr, 0, &OutputThread::run, this, 0, nullptr);
  }
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;

  // Hands `text` to the thread when it has nothing else to write; false
  // (nothing taken) when it is still busy, or there is no thread.
  bool hand_over(std::string_view text) {
    if (thread_ == nullptr) return false;
    ::EnterCriticalSection(&lock_);
    const bool idle = pending_.empty() && !writing_;
    if (idle) {
      pending_.assign(text.data(), text.size());
      ::WakeAllConditionVariable(&changed_);
    }
    ::LeaveCriticalSection(&lock_);
    return idle;
  }

  // Waits until everything handed over is written, at most until
  // `deadline`.
  bool wait_idle(const clock::Deadline& deadline) {
    ::EnterCriticalSection(&lock_);
    bool idle;
    for (;;) {
      idle = pending_.empty() && !writing_;
      const int left = deadline.left_ms();
      if (idle || left == 0) break;
      ::SleepConditionVariableCS(&changed_, &lock_, static_cast<DWORD>(left));
    }
    ::LeaveCriticalSection(&lock_);
    return idle;
  }

  bool running() const { return thread_ != nullptr; }

 private:
  static DWORD WINAPI run(void* self) {
    static_cast<OutputThread*>(self)->serve();
    return 0;
  }

  void serve() {
    ::EnterCriticalSection(&lock_);
    for (;;) {
      while (pending_.empty()) ::SleepConditionVariableCS(&changed_, &lock_, INFINITE);
      std::string text;
      text.swap(pending_);
      writing_ = true;
      ::LeaveCriticalSection(&lock_);
      write_all(handle_, text);
      ::EnterCriticalSection(&lock_);
      writing_ = false;
      ::WakeAllConditionVariable(&changed_);
    }
  }

  HANDLE handle_;
  HANDLE thread_ = nullptr;
  CRITICAL_SECTION lock_;
  CONDITION_VARIABLE changed_;
  std::string pending_;
  bool writing_ = false;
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
    if (::GetFileType(output_) == FILE_TYPE_PIPE) {
      output_thread_ = new OutputThread(output_);
      if (!output_thread_->running()) {
        delete output_thread_;
        output_thread_ = nullptr;
      }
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
    if (output_thread_ == nullptr) return write_all(output_, text) == text.size();
    // What came before must have gone first, so that the order holds.
    if (!output_thread_->wait_idle(clock::Deadline(clock_, output_bound_ms))) return false;
    if (!output_thread_->hand_over(text)) return false;
    return output_thread_->wait_idle(clock::Deadline(clock_, output_bound_ms));
  }

  std::size_t write_now(std::string_view text) override {
    if (output_thread_ == nullptr) return write_all(output_, text);
    return output_thread_->hand_over(text) ? text.size() : 0;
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

  void report(std::string_view line) override { write_all(errors_, report_line(line)); }

  int read_char() override {
    // A small buffer: ReadFile returns what is there (a line from the
    // console, what a pipe holds) without waiting for more, and the token
    // reader takes the characters one at a time. The end of a pipe or file,
    // Ctrl-Z at the start of a console line, and any read error all read as
    // the end of the input.
    if (next_ == filled_) {
      DWORD n = 0;
      if (!::ReadFile(input_, buffer_, sizeof buffer_, &n, nullptr) || n == 0) {
        return end_of_input;
      }
      next_ = 0;
      filled_ = n;
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

 private:
  clock::Clock& clock_;
  HANDLE output_;
  // Only for a pipe, the one kind of output whose writes can be held for
  // ever; a console or a file takes them as they come. Never freed: the
  // thread may still be held in a write when the terminal goes, and it
  // ends with the process.
  OutputThread* output_thread_ = nullptr;
  HANDLE errors_;
  HANDLE input_;
  bool output_is_console_ = false;
  bool vt_sequences_ = false;
  bool mode_changed_ = false;
  DWORD original_mode_ = 0;
  char buffer_[256];
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> make_host_terminal(clock::Clock& clock) {
  return std::make_unique<WindowsTerminal>(clock);
}

}  // namespace zorvik::console
