// Linked into zorvik in place of the C++ runtime's demangler
// (-Wl,--wrap=__cxa_demangle, see CMakeLists.txt). Its one caller in the
// program is the runtime's handler for an exception nothing caught, which
// names the exception's type before the program aborts: with this, the type
// is named as the compiler spells it (St12system_error for
// std::system_error), and what() is given as the runtime gives it. The demangler was 37 kB
// of code, and with the pages around it about 50 kB of every run's memory.

#include <cstddef>

// The demangler's contract: status -2 says `mangled` is no name it knows,
// and the caller then shows it as it is.
extern "C" char* __wrap___cxa_demangle(const char* /*mangled*/, char* /*buffer*/,
                                       std::size_t* /*length*/, int* status) {
  if (status != nullptr) *status = -2;
  return nullptr;
}
