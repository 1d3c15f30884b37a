#pragma once
// Keeps the signals that would end or stop the program from cutting a
// command short. While a hold is in force every such signal that can be held
// waits, and a file-size limit makes a write fail (EFBIG) instead of ending
// the program; when the hold ends, a signal that arrived meanwhile takes
// effect as it would have (the program ends by it). On Windows the console's
// Ctrl-C, Ctrl-Break and close events are held in the same way. One
// implementation per host.
//
// What a run does while it holds signals must end soon once one has come
// (serial/bounds.h, signal_bound_ms): a wait that may be cut short, such as
// a confirmation's, asks signal_waiting() and stops.

namespace zorvik::run {

class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

  // Whether a signal (or console event) has come that the hold keeps
  // waiting until it ends.
  bool signal_waiting() const;
};

}  // namespace zorvik::run
