#include <signal.h>

#include <initializer_list>

#include "run/signal_hold.h"

namespace zorvik::run {

namespace {

// Every signal whose default is to end or stop the process, less those that
// report a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGABRT, SIGSYS): holding those would hide a crash. SIGKILL and
// SIGSTOP cannot be held. SIGPIPE and SIGXFSZ are ignored instead: a held
// signal stays pending even while ignored, and would end the run later.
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

sigset_t saved_mask;
struct sigaction saved_file_size_action;

}  // namespace

SignalHold::SignalHold() {
  // A file port past its size limit must fail the write (EFBIG), not end
  // the run with part of a command in the file.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &saved_file_size_action);
  const sigset_t set = ending_signals();
  ::sigprocmask(SIG_BLOCK, &set, &saved_mask);
}

SignalHold::~SignalHold() {
  ::sigaction(SIGXFSZ, &saved_file_size_action, nullptr);
  // Whatever arrived meanwhile is delivered here, with its usual effect.
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
}

}  // namespace zorvik::run
