/*
 * Turns a Windows error code into one trimmed line of text, falling back to the bare number when
 * the system yields no message for it.
 */
#include "serial/windows_system_reason.h"

#include <windows.h>

namespace zorvik::serial {

std::string system_reason(unsigned long error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text != nullptr) reason.assign(text, length);
  ::LocalFree(text);
  for (char& c : reason) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  // Also reached when the message held nothing but line breaks, spaces and full stops.
  if (reason.empty()) reason = "system error " + std::to_string(error);
  return reason;
}

}  // namespace zorvik::serial
