#include <windows.h>

#include <atomic>

#include "clock/clock.h"
#include "run/signal_hold.h"

namespace zorvik::run {

namespace {

// How long a console window being closed holds off the end of a run that is
// sending; the system itself allows about 5 s.
constexpr long close_hold_ms = 5000;

std::atomic<bool> interrupted{false};
std::atomic<bool> closing{false};

// Ctrl-C and Ctrl-Break wait for the hold to end; a console window being
// closed (or the session ending) waits, bounded by close_hold_ms, while the
// run finishes by itself, which is at most a few bounded waits away.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interrupted = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      closing = true;
      clock::host_clock().sleep_ms(close_hold_ms);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

SignalHold::SignalHold() { ::SetConsoleCtrlHandler(on_console_event, TRUE); }

bool SignalHold::signal_waiting() const { return interrupted || closing; }

SignalHold::~SignalHold() {
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  // An interrupt that came meanwhile ends the program as it would have.
  if (interrupted) ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace zorvik::run
