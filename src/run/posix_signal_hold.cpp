#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "run/signal_hold.h"

namespace zorvik::run {

namespace {

// Every signal whose default is to end or stop the process, less those that
// report a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGABRT, SIGSYS): holding those would hide a crash. SIGKILL and
// SIGSTOP cannot be held. SIGPIPE and SIGXFSZ are caught instead (below).
// Linux also ends a process on SIGPWR and SIGSTKFLT, and has real-time
// signals, which not every system has; where one is missing, the list holds
// another copy of SIGHUP in its place, and the real-time range is empty.
#ifdef SIGPWR
constexpr int power_signal = SIGPWR;
#else
constexpr int power_signal = SIGHUP;
#endif
#ifdef SIGSTKFLT
constexpr int stack_fault_signal = SIGSTKFLT;
#else
constexpr int stack_fault_signal = SIGHUP;
#endif
#ifdef SIGRTMIN
int first_realtime_signal() { return SIGRTMIN; }
int last_realtime_signal() { return SIGRTMAX; }
#else
int first_realtime_signal() { return 1; }
int last_realtime_signal() { return 0; }
#endif

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU,
        SIGIO, power_signal, stack_fault_signal, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&set, s);
  }
  for (int s = first_realtime_signal(); s <= last_realtime_signal(); ++s) sigaddset(&set, s);
  return set;
}

// SIGPIPE and SIGXFSZ are also what the system sends the process itself
// when a write meets a closed pipe or a file-size limit; that write must
// just fail (EPIPE, EFBIG) and the run go on to report it. Held, such a
// signal would stay pending and end the run later, and it would hide one
// sent by another process meanwhile (a signal pending is kept once). So
// they are caught: one the process sent itself is dropped, one sent by
// another is kept, to end the run when the hold ends.
volatile sig_atomic_t sent_by_another = 0;

void on_caught(int number, siginfo_t* info, void*) {
  // The system's own comes as from the process itself (or from no process).
  if (info != nullptr &&
      (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == ::getpid()))) {
    return;
  }
  sent_by_another = number;
}

sigset_t saved_mask;
struct sigaction saved_pipe_action;
struct sigaction saved_file_size_action;

}  // namespace

SignalHold::SignalHold() {
  sent_by_another = 0;
  struct sigaction catching {};
  catching.sa_sigaction = on_caught;
  catching.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&catching.sa_mask);
  ::sigaction(SIGPIPE, &catching, &saved_pipe_action);
  ::sigaction(SIGXFSZ, &catching, &saved_file_size_action);
  const sigset_t set = ending_signals();
  ::sigprocmask(SIG_BLOCK, &set, &saved_mask);
}

bool SignalHold::signal_waiting() const {
  if (sent_by_another != 0) return true;
  sigset_t pending;
  sigemptyset(&pending);
  if (::sigpending(&pending) != 0) return false;
  const sigset_t held = ending_signals();
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&held, s) == 1 && sigismember(&pending, s) == 1) return true;
  }
  return false;
}

SignalHold::~SignalHold() {
  ::sigaction(SIGPIPE, &saved_pipe_action, nullptr);
  ::sigaction(SIGXFSZ, &saved_file_size_action, nullptr);
  // Whatever arrived meanwhile is delivered here, with its usual effect.
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  // A SIGPIPE or SIGXFSZ that another process sent ends the run as it
  // would have without the hold; the terminal ignores SIGPIPE only for the
  // writes to a reader that has gone.
  if (const int number = sent_by_another; number != 0) {
    ::signal(number, SIG_DFL);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, number);
    ::sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
    ::raise(number);
  }
}

}  // namespace zorvik::run
