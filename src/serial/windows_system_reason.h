#pragma once
// The system's message for a Windows error code on one line, as strerror
// gives it on POSIX: no line breaks and no closing full stop.

#include <string>

namespace zorvik::serial {

std::string system_reason(unsigned long error);

}  // namespace zorvik::serial
