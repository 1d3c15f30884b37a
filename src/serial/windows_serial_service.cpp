// All Win32 communications work of the program lives here.

#include "serial/windows_serial_service.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <string>

#include "serial/device_path.h"
#include "serial/serial_service.h"

namespace zorvik::serial {

namespace {

// How long a second run waits for another run to finish with the port.
constexpr ULONGLONG open_wait_ms = 10000;
constexpr DWORD open_retry_ms = 20;
// Bound on handing one character to the driver: some thousand character
// times at 4800 baud.
constexpr DWORD send_timeout_ms = 2000;
// Bound on taking one waiting character off the line; the read itself
// returns at once, this only guards against a driver that does not.
constexpr DWORD receive_timeout_ms = 2000;
// One character time at 4800 baud (10 bits) is 2.08 ms: the longest the
// status call waits for a busy transmitter. Sleep keeps to it only with the
// system timer at its finest (1 ms), which is asked for while a line is open.
constexpr DWORD character_time_ms = 2;
constexpr UINT timer_resolution_ms = 1;
// Bound on the final wait for the output queue to empty before closing.
constexpr ULONGLONG drain_timeout_ms = 2000;
// How long a console window being closed holds off the end of a run that
// has started sending; the system itself allows about 5 s.
constexpr DWORD close_hold_ms = 5000;

// The system's message for `error` on one line, as strerror gives it on
// POSIX: no line breaks and no closing full stop.
std::string system_reason(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text != nullptr) reason.assign(text, length);
  ::LocalFree(text);
  for (char& c : reason) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

DWORD baud_rate(std::uint8_t setup) {
  // Bits 7 to 5 of the set-up byte choose the rate, as the PC BIOS has it.
  static constexpr DWORD rates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
  return rates[(setup >> 5) & 0x7];
}

// The set-up byte's framing, binary, with no flow control of either kind:
// the radio never throttles us, and a stuck CTS or DSR or a stray XOFF must
// not hold a command half sent. DTR and RTS are raised and kept up, since
// many radio interfaces take their power or key the transmitter from them.
// Reads return at once with whatever has arrived; a write gives up after
// send_timeout_ms.
bool set_line(HANDLE handle, std::uint8_t setup) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(handle, &dcb)) return false;
  dcb.BaudRate = baud_rate(setup);
  dcb.ByteSize = static_cast<BYTE>(5 + (setup & 0x3));
  const bool parity = (setup & 0x08) != 0;
  dcb.Parity = !parity ? NOPARITY : (setup & 0x10) ? EVENPARITY : ODDPARITY;
  // Two stop bits with five data bits are one and a half on a UART, and
  // Windows wants that said.
  dcb.StopBits = !(setup & 0x04) ? ONESTOPBIT : dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = parity ? TRUE : FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  if (!::SetCommState(handle, &dcb)) return false;

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // with both read totals 0: return at once
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = send_timeout_ms;
  return ::SetCommTimeouts(handle, &timeouts) != 0;
}

// Whether a failed open may succeed once another program lets go: a port
// held by someone else gives a sharing violation, or for a COM port "access
// denied". A read-only file or a folder is denied for good.
bool held_by_another(const std::string& path, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Another run sending on the same port would interleave its characters with
// ours and garble both commands, so the port is held for us alone for the
// whole run, and a second run waits its turn, for a bounded time (until
// `deadline`). Windows opens a COM port for one handle at a time, but not
// every driver keeps to that (nor does Wine), so runs first take a lock
// named after the device, then open it with no sharing. Returns false when
// another run held the lock until `deadline`; `lock` stays null when the
// system will not make one (a name too long), and the open's no-sharing is
// then all there is.
bool take_run_lock(const std::string& path, ULONGLONG deadline, HANDLE& lock) {
  // One name for the spellings of a device: no case, no \\.\ in front, and
  // no backslash, which a lock's name cannot hold.
  std::string key = path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
  for (char& c : key) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  lock = ::CreateMutexA(nullptr, FALSE, ("Global\\zorvik-port-" + key).c_str());
  if (lock == nullptr) return true;
  const ULONGLONG now = ::GetTickCount64();
  const DWORD wait_ms = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  const DWORD result = ::WaitForSingleObject(lock, wait_ms);
  // An abandoned lock was held by a run that was killed: the port is free.
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return true;
  ::CloseHandle(lock);
  lock = nullptr;
  return false;
}

// Opens the port with no sharing, and overlapped, so that every transfer can
// be waited for with a bound of our own whatever the driver does. A port
// that another program holds is tried again until `deadline`.
HANDLE open_exclusively(const std::string& path, ULONGLONG deadline, DWORD& error) {
  for (;;) {
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = ::GetLastError();
    if (!held_by_another(path, error) || ::GetTickCount64() >= deadline) return handle;
    ::Sleep(open_retry_ms);
  }
}

// Once the first character of a command has gone out the rest must follow:
// a transmitter left with half a command is in an unknown state. Ctrl-C and
// Ctrl-Break are then ignored, and a console window being closed (or the
// session ending) waits, bounded by close_hold_ms, while the run finishes
// and exits by itself, which is at most a few bounded waits away.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::Sleep(close_hold_ms);
      return FALSE;
    default:
      return FALSE;
  }
}

class WindowsSerialService final : public SerialService {
 public:
  ~WindowsSerialService() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      if (line_) {
        finish_output();
        ::timeEndPeriod(timer_resolution_ms);
      }
      ::CloseHandle(handle_);
    }
    if (done_ != nullptr) ::CloseHandle(done_);
    // Last, so that the next run opens a port we have let go.
    if (run_lock_ != nullptr) {
      ::ReleaseMutex(run_lock_);
      ::CloseHandle(run_lock_);
    }
  }

  std::string initialise(int port, std::uint8_t setup) override {
    const std::string path = windows_device_path(port);
    const std::string where = port_name(port) + " (" + path + ")";
    if (path.empty()) return port_name(port) + " names no serial port";

    const ULONGLONG deadline = ::GetTickCount64() + open_wait_ms;
    if (!take_run_lock(path, deadline, run_lock_)) {
      return where + ": busy: another program is using the port (" + system_reason(ERROR_TIMEOUT) +
             ")";
    }
    DWORD error = ERROR_SUCCESS;
    HANDLE handle = open_exclusively(path, deadline, error);
    if (handle == INVALID_HANDLE_VALUE) {
      if (held_by_another(path, error)) {
        return where + ": busy: another program is using the port (" + system_reason(error) + ")";
      }
      return where + ": cannot open: " + system_reason(error);
    }
    done_ = ::CreateEventA(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr);
    if (done_ == nullptr) {
      error = ::GetLastError();
      ::CloseHandle(handle);
      return where + ": cannot open: " + system_reason(error);
    }
    // Anything that is not a line (a file, NUL, a pipe) is written as it is,
    // with no line settings, which makes dry runs easy.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    line_ = ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetCommState(handle, &dcb);
    if (line_) {
      if (!set_line(handle, setup)) {
        error = ::GetLastError();
        ::CloseHandle(handle);
        line_ = false;
        return where + ": cannot set the line up: " + system_reason(error);
      }
      ::timeBeginPeriod(timer_resolution_ms);
    } else if (::GetFileType(handle) == FILE_TYPE_DISK) {
      // A file grows run by run: the writes start at its end, and no one
      // else writes it while we hold it.
      LARGE_INTEGER size{};
      if (::GetFileSizeEx(handle, &size)) offset_ = static_cast<ULONGLONG>(size.QuadPart);
    }
    handle_ = handle;
    return {};
  }

  LineStatus send(std::uint8_t ch) override {
    if (handle_ == INVALID_HANDLE_VALUE) return {LineStatus::time_out};
    if (!events_held_) hold_ending_events();
    std::uint8_t byte = ch;
    if (transfer(Direction::out, byte, send_timeout_ms) != 1) return {LineStatus::time_out};
    offset_ += 1;
    return {LineStatus::transmitter_empty};
  }

  std::uint8_t receive() override {
    if (handle_ == INVALID_HANDLE_VALUE || !line_) return 0;
    std::uint8_t byte = 0;
    return transfer(Direction::in, byte, receive_timeout_ms) == 1 ? byte : 0;
  }

  LineStatus status() override {
    // A path that is not a line always takes a character and never holds
    // one for us.
    if (handle_ == INVALID_HANDLE_VALUE || !line_) return {LineStatus::transmitter_empty};
    COMSTAT queues{};
    if (!read_queues(queues)) return {LineStatus::transmitter_empty};
    std::uint16_t bits = queues.cbInQue > 0 ? LineStatus::data_ready : 0;
    if (queues.cbOutQue == 0) {
      return {static_cast<std::uint16_t>(bits | LineStatus::transmitter_empty)};
    }
    ::Sleep(character_time_ms);
    if (output_queued() == 0) bits |= LineStatus::transmitter_empty;
    return {bits};
  }

 private:
  enum class Direction { in, out };

  // One overlapped transfer of one byte, waited for at most `bound_ms`; one
  // still pending then is cancelled. Returns how many bytes moved (0 or 1).
  DWORD transfer(Direction direction, std::uint8_t& byte, DWORD bound_ms) {
    OVERLAPPED request{};
    request.hEvent = done_;
    // Where a file is written; devices and pipes ignore it.
    request.Offset = static_cast<DWORD>(offset_ & 0xFFFFFFFFu);
    request.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    const BOOL finished = direction == Direction::out
                              ? ::WriteFile(handle_, &byte, 1, nullptr, &request)
                              : ::ReadFile(handle_, &byte, 1, nullptr, &request);
    if (!finished) {
      if (::GetLastError() != ERROR_IO_PENDING) return 0;
      if (::WaitForSingleObject(done_, bound_ms) != WAIT_OBJECT_0) ::CancelIoEx(handle_, &request);
    }
    // After a cancel this waits only for the driver to hand the request back.
    DWORD moved = 0;
    if (!::GetOverlappedResult(handle_, &request, &moved, /*bWait=*/TRUE)) return 0;
    return moved;
  }

  // The driver's queue counts; ClearCommError also clears any line error
  // (framing, overrun) that would otherwise stop the port.
  bool read_queues(COMSTAT& queues) const {
    DWORD errors = 0;
    return ::ClearCommError(handle_, &errors, &queues) != 0;
  }

  // Characters in the output queue not yet handed to the line; an error
  // reads as empty, so that the send itself meets and reports it.
  DWORD output_queued() const {
    COMSTAT queues{};
    return read_queues(queues) ? queues.cbOutQue : 0;
  }

  // Before closing: let the queue empty (bounded), then let the driver see
  // the last few characters out of the UART, which a flush does; if the
  // queue is stuck, discard it so that closing does not wait for it.
  void finish_output() {
    const ULONGLONG deadline = ::GetTickCount64() + drain_timeout_ms;
    while (output_queued() > 0 && ::GetTickCount64() < deadline) ::Sleep(character_time_ms);
    if (output_queued() > 0) {
      ::PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
      return;
    }
    ::FlushFileBuffers(handle_);
  }

  void hold_ending_events() {
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    events_held_ = true;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  HANDLE done_ = nullptr;      // signalled when an overlapped transfer ends
  HANDLE run_lock_ = nullptr;  // held while this run has the port
  bool line_ = false;          // a communications device, with line settings
  ULONGLONG offset_ = 0;       // where the next byte goes in a file
  bool events_held_ = false;
};

}  // namespace

std::string windows_device_path(int port) {
  if (port < 1) return {};
  if (auto configured = configured_device(port)) return *configured;
  return "\\\\.\\COM" + std::to_string(port);
}

std::string_view default_device_pattern() { return "\\\\.\\COMn"; }

std::unique_ptr<SerialService> make_host_serial_service() {
  return std::make_unique<WindowsSerialService>();
}

}  // namespace zorvik::serial
