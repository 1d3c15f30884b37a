#pragma once
// A Win32 handle (none when null or INVALID_HANDLE_VALUE), closed when it
// goes, keeping the last error as it was, so that a failure's reason
// survives the cleanup.

#include <windows.h>

#include "serial/owned.h"

namespace zorvik::serial {

struct HandleTraits {
  using Value = HANDLE;
  static HANDLE none() { return nullptr; }
  static bool valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void close(HANDLE handle) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
  }
};
using Handle = Owned<HandleTraits>;

}  // namespace zorvik::serial
