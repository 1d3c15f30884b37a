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
// The standard handles are not opened for overlapped use, so a pipe that
// nobody reads can hold a write here: Windows offers no way to bound it
// short of a thread per write.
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

class WindowsTerminal final : public Terminal {
 public:
  WindowsTerminal()
      : output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        errors_(::GetStdHandle(STD_ERROR_HANDLE)),
        input_(::GetStdHandle(STD_INPUT_HANDLE)) {
    // A console (not a redirection) answers GetConsoleMode. Where it also
    // takes VT sequences, the screen is cleared the way the POSIX program
    // does it; the mode is put back as it was at the end of the run.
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

  bool write(std::string_view text) override { return write_all(output_, text) == text.size(); }

  std::size_t write_now(std::string_view text) override { return write_all(output_, text); }

  void clear() override {
    if (!output_is_console_) return;
    if (vt_sequences_) {
      // ESC [ H homes the cursor, ESC [ 2 J clears the whole screen.
      write_all(output_, "\x1b[H\x1b[2J");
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
  HANDLE output_;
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

std::unique_ptr<Terminal> make_host_terminal() { return std::make_unique<WindowsTerminal>(); }

}  // namespace zorvik::console
