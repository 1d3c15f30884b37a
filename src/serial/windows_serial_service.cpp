// All Win32 communications work of the program lives here.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <memory>
#include <string>

#include "numbers/characters.h"
#include "serial/bounds.h"
#include "serial/character_port.h"
#include "serial/connection.h"
#include "serial/dos_device_name.h"
#include "serial/port.h"
#include "serial/port_problems.h"
#include "serial/resolve_port.h"
#include "serial/windows_handle.h"
#include "serial/windows_system_reason.h"

namespace zorvik::serial {

namespace {

// How often a drain looks at the output queue: about one character time at
// 4800 baud (2.08 ms). A sleep keeps to it only with the system timer at its
// finest (1 ms), which is asked for while a line is open.
constexpr DWORD queue_poll_ms = 2;
constexpr UINT timer_resolution_ms = 1;

// The chosen framing, binary, with no software flow control and no DSR
// flow control: a stray XOFF or a stuck DSR must not hold a command half
// sent. CTS holds the output back only when the line asks for hardware
// flow control (RTS then follows the driver's handshake). DTR and RTS are
// raised and kept up unless the line says otherwise, since many radio
// interfaces take their power or key the transmitter from them.
// Reads return at once with whatever has arrived; a write is bounded by the
// wait on its overlapped request, and by the driver after send_margin_ms.
Result<> set_line(HANDLE handle, const LineSettings& line) {
  const auto failed = [] { return Failure{system_reason(::GetLastError())}; };
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(handle, &dcb)) return failed();
  dcb.BaudRate = static_cast<DWORD>(line.speed);
  dcb.ByteSize = static_cast<BYTE>(line.data_bits);
  const bool parity = line.parity != Parity::none;
  dcb.Parity = !parity ? NOPARITY : line.parity == Parity::even ? EVENPARITY : ODDPARITY;
  // Two stop bits with five data bits are one and a half on a UART, and
  // Windows wants that said.
  dcb.StopBits = line.stop_bits == 1 ? ONESTOPBIT : dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = parity ? TRUE : FALSE;
  dcb.fOutxCtsFlow = line.rtscts ? TRUE : FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = line.dtr == ModemLine::off ? DTR_CONTROL_DISABLE : DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = line.rtscts                  ? RTS_CONTROL_HANDSHAKE
                    : line.rts == ModemLine::off ? RTS_CONTROL_DISABLE
                                                 : RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  if (!::SetCommState(handle, &dcb)) return failed();
  // A line asked for is set at once as well: a driver may leave the line
  // where it was until the DCB's control next applies (Wine's does). A
  // device with no modem lines refuses, and is used as it is.
  if (line.dtr != ModemLine::keep) {
    ::EscapeCommFunction(handle, line.dtr == ModemLine::on ? SETDTR : CLRDTR);
  }
  if (!line.rtscts && line.rts != ModemLine::keep) {
    ::EscapeCommFunction(handle, line.rts == ModemLine::on ? SETRTS : CLRRTS);
  }
  // A driver may take a speed it cannot make and keep another (Wine's on a
  // terminal with no custom divisor): read it back.
  DCB now{};
  now.DCBlength = sizeof now;
  if (!::GetCommState(handle, &now)) return failed();
  if (now.BaudRate != dcb.BaudRate) return Failure{system_reason(ERROR_INVALID_PARAMETER)};

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // with both read totals 0: return at once
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = send_margin_ms;
  if (!::SetCommTimeouts(handle, &timeouts)) return failed();
  return Done{};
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
// then all there is. The lock is tried every `lock_retry_ms`, as a port
// held by another program is, so that the wait runs on the run's clock.
bool take_run_lock(const std::string& path, const clock::Deadline& deadline, Handle& lock) {
  // One name for the spellings of a device: no case, no \\.\ in front, and
  // no backslash, which a lock's name cannot hold.
  std::string key = path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
  for (char& c : key) {
    c = c == '\\' ? '/' : numbers::ascii_upper(c);
  }
  lock.reset(::CreateMutexA(nullptr, FALSE, ("Global\\zorvik-port-" + key).c_str()));
  if (!lock) return true;
  for (;;) {
    const DWORD result = ::WaitForSingleObject(lock.get(), 0);
    // An abandoned lock was held by a run that was killed: the port is free.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return true;
    if (result != WAIT_TIMEOUT || deadline.passed()) break;
    deadline.clock().sleep_ms(lock_retry_ms);
  }
  lock.reset();
  return false;
}

// Opens the port with no sharing, and overlapped, so that every transfer can
// be waited for with a bound of our own whatever the driver does. A port
// that another program holds is tried again until `deadline`, and is then
// busy. A name that is not there yet, and not a device's, is a dry run into
// a new file when `new_file` says one may be made (file:PATH), which is
// made (CREATE_NEW never takes a name already there).
Result<Handle> open_exclusively(const std::string& path, bool new_file,
                                const clock::Deadline& deadline) {
  for (;;) {
    Handle handle(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (handle) return handle;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && new_file && !is_dos_device_name(path)) {
      Handle made(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                                nullptr));
      if (made) return made;
      // Taken meanwhile, or not to be made: the name is still not found.
      const DWORD create_error = ::GetLastError();
      if (create_error != ERROR_FILE_EXISTS && create_error != ERROR_ALREADY_EXISTS) {
        return Failure{cannot_create(system_reason(create_error))};
      }
      return Failure{cannot_open(system_reason(error))};
    }
    if (!held_by_another(path, error)) return Failure{cannot_open(system_reason(error))};
    if (deadline.passed())
      return Failure{busy(system_reason(error)), FailureKind::busy, static_cast<int>(error)};
    deadline.clock().sleep_ms(lock_retry_ms);
  }
}

// The run's lock on a port, let go when it goes; with no lock (the system
// would not make one) there is nothing to let go.
struct HeldLock {
  Handle lock;
  HeldLock() = default;
  HeldLock(HeldLock&&) = default;
  HeldLock& operator=(HeldLock&&) = default;
  ~HeldLock() {
    if (lock) ::ReleaseMutex(lock.get());
  }
};

// A communications device, or any other path that takes bytes (a file,
// NUL, a pipe), which is written as it is, with no line settings. It is
// held from opening to closing, the operator's dialogue included (let_go
// keeps it): Windows lets one handle at a time open a COM port, so another
// run could only have it if this one closed it, and closing a port lowers
// DTR and RTS, which an interface may key the transmitter from or take its
// power from, until the next open sets them again.
class WindowsDevicePort final : public CharacterPort {
 public:
  WindowsDevicePort(Handle handle, Handle done, HeldLock run_lock, bool line,
                    const LineSettings& settings, ULONGLONG offset, clock::Clock& clock)
      : CharacterPort(settings),
        clock_(clock),
        run_lock_(std::move(run_lock)),
        owned_done_(std::move(done)),
        owned_handle_(std::move(handle)),
        handle_(owned_handle_.get()),
        done_(owned_done_.get()),
        line_(line),
        rtscts_(settings.rtscts),
        offset_(offset) {
    if (line_) ::timeBeginPeriod(timer_resolution_ms);
  }

  ~WindowsDevicePort() override {
    if (line_) {
      finish_output();
      ::timeEndPeriod(timer_resolution_ms);
    }
  }

 protected:
  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    std::uint8_t copy = byte;
    const LineStatus status = transfer(Direction::out, &copy, 1, bound_ms, nullptr);
    if (status == LineStatus::done) offset_ += 1;
    return status == LineStatus::timed_out ? held_back() : status;
  }

  bool take_waiting(std::uint8_t& byte) override {
    if (!line_) return false;
    COMSTAT queues{};
    if (!read_queues(queues) || queues.cbInQue == 0) return false;
    DWORD moved = 0;
    return transfer(Direction::in, &byte, 1, take_bound_ms, &moved) == LineStatus::done &&
           moved == 1;
  }

 public:
  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    if (!line_) return LineStatus::timed_out;
    const clock::Deadline deadline(clock_, bound_ms);
    char buffer[256];
    for (;;) {
      COMSTAT queues{};
      if (!read_queues(queues)) return fail(::GetLastError());
      if (queues.cbInQue > 0) {
        DWORD room = static_cast<DWORD>(most < sizeof buffer ? most : sizeof buffer);
        if (queues.cbInQue < room) room = queues.cbInQue;
        DWORD moved = 0;
        const LineStatus status = transfer(Direction::in, reinterpret_cast<std::uint8_t*>(buffer),
                                           room, take_bound_ms, &moved);
        if (status == LineStatus::failed) return status;
        if (moved > 0) {
          into.append(buffer, moved);
          return LineStatus::done;
        }
      }
      if (deadline.passed()) return LineStatus::timed_out;
      clock_.sleep_ms(queue_poll_ms);
    }
  }

 protected:
  LineStatus wait_ready(int bound_ms) override { return drain(bound_ms); }

  LineStatus drain(int bound_ms) override {
    if (!line_) return LineStatus::done;
    const clock::Deadline deadline(clock_, bound_ms);
    while (output_queued() > 0) {
      if (deadline.passed()) return held_back();
      clock_.sleep_ms(queue_poll_ms);
    }
    return LineStatus::done;
  }

 private:
  enum class Direction { in, out };

  LineStatus fail(DWORD error) {
    return set_failure(FailureKind::system, system_reason(error), static_cast<int>(error));
  }

  // Output that did not go in time: with hardware flow control and CTS
  // low, the radio is holding it back, which says what to look at; where
  // the driver cannot tell the modem lines, a time-out like any other.
  LineStatus held_back() {
    DWORD lines = 0;
    if (rtscts_ && ::GetCommModemStatus(handle_, &lines) && (lines & MS_CTS_ON) == 0) {
      return set_failure(FailureKind::refused, std::string(cts_low_reason));
    }
    return LineStatus::timed_out;
  }

  // One overlapped transfer of up to `size` bytes, waited for at most
  // `bound_ms`; one still pending then is cancelled.
  LineStatus transfer(Direction direction, std::uint8_t* bytes, DWORD size, int bound_ms,
                      DWORD* moved_out) {
    OVERLAPPED request{};
    request.hEvent = done_;
    // Where a file is written; devices and pipes ignore it.
    request.Offset = static_cast<DWORD>(offset_ & 0xFFFFFFFFu);
    request.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    const BOOL finished = direction == Direction::out
                              ? ::WriteFile(handle_, bytes, size, nullptr, &request)
                              : ::ReadFile(handle_, bytes, size, nullptr, &request);
    if (!finished) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_IO_PENDING) return fail(error);
      if (::WaitForSingleObject(done_, static_cast<DWORD>(bound_ms)) != WAIT_OBJECT_0) {
        ::CancelIoEx(handle_, &request);
      }
    }
    // After a cancel this waits only for the driver to hand the request back.
    DWORD moved = 0;
    if (!::GetOverlappedResult(handle_, &request, &moved, /*bWait=*/TRUE)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_OPERATION_ABORTED) return LineStatus::timed_out;
      return fail(error);
    }
    if (moved_out != nullptr) *moved_out = moved;
    return moved == size ? LineStatus::done : LineStatus::timed_out;
  }

  // The driver's queue counts; ClearCommError also clears any line error
  // (framing, overrun) that would otherwise stop the port.
  bool read_queues(COMSTAT& queues) const {
    DWORD errors = 0;
    return ::ClearCommError(handle_, &errors, &queues) != 0;
  }

  // Characters in the output queue not yet handed to the line; an error
  // reads as empty, so that the write itself meets and reports it.
  DWORD output_queued() const {
    COMSTAT queues{};
    return read_queues(queues) ? queues.cbOutQue : 0;
  }

  // Before closing: let the queue empty (bounded), then let the driver see
  // the last few characters out of the UART, which a flush does; if the
  // queue is stuck, discard it so that closing does not wait for it.
  void finish_output() {
    if (drain(drain_bound_ms) != LineStatus::done) {
      ::PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
      return;
    }
    ::FlushFileBuffers(handle_);
  }

  clock::Clock& clock_;
  // The run's lock, held while this run has the port. Members go in the
  // reverse of their order here: the port's handle is closed, then its
  // event, and the lock is let go last, so that the next run opens a port
  // we have let go.
  HeldLock run_lock_;
  Handle owned_done_;
  Handle owned_handle_;
  HANDLE handle_;
  HANDLE done_;       // signalled when an overlapped transfer ends
  bool line_;         // a communications device, with line settings
  bool rtscts_;       // CTS holds the output back
  ULONGLONG offset_;  // where the next byte goes in a file
};

class WindowsSerialService final : public SerialService {
 public:
  using SerialService::SerialService;

  std::string default_device(int number) const override {
    return "\\\\.\\COM" + std::to_string(number);
  }

  std::shared_ptr<Network> network() override { return make_host_network(clock()); }

  Result<std::unique_ptr<Port>> open_device(const ResolvedPort& port) override {
    const std::string& path = port.device;
    const clock::Deadline deadline(clock(), lock_wait_ms);
    // Until a port owns them, the lock and handles are let go as they go.
    HeldLock run_lock;
    if (!take_run_lock(path, deadline, run_lock.lock)) {
      return Failure{busy(system_reason(ERROR_TIMEOUT)), FailureKind::busy, ERROR_TIMEOUT};
    }
    Result<Handle> opened = open_exclusively(path, port.new_file, deadline);
    if (!opened) return Failure{opened.problem()};
    Handle handle = std::move(*opened);
    Handle done(::CreateEventA(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr));
    if (!done) return Failure{cannot_open(system_reason(::GetLastError()))};
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const bool is_line =
        ::GetFileType(handle.get()) == FILE_TYPE_CHAR && ::GetCommState(handle.get(), &dcb);
    ULONGLONG offset = 0;
    if (is_line) {
      if (Result<> set = set_line(handle.get(), port.line); !set) {
        return Failure{line_refused(port, set.problem())};
      }
    } else if (::GetFileType(handle.get()) == FILE_TYPE_DISK) {
      // A file grows run by run: the writes start at its end, and no one
      // else writes it while we hold it.
      LARGE_INTEGER size{};
      if (::GetFileSizeEx(handle.get(), &size)) offset = static_cast<ULONGLONG>(size.QuadPart);
    }
    return std::unique_ptr<Port>(
        std::make_unique<WindowsDevicePort>(std::move(handle), std::move(done), std::move(run_lock),
                                            is_line, port.line, offset, clock()));
  }
};

}  // namespace

std::string_view default_device_pattern() { return "\\\\.\\COMn"; }

std::unique_ptr<SerialService> make_host_serial_service(clock::Clock& clock) {
  return std::make_unique<WindowsSerialService>(clock);
}

}  // namespace zorvik::serial
