#pragma once
// The warning for a command-line word that has more in it than the number
// it is read as ("14111,510" is read as 14111, and ",510" is dropped). The
// word is still used as read; the warning only says what was left out.

#include <string>
#include <string_view>

#include "numbers/conversions.h"

namespace zorvik::run {

// The warning line for `word`, from the reading of it the caller holds: as
// an integer (port, command, channel, mode) or as a decimal number
// (frequency). Without the program's prefix:
//   warning: "14111,510" read as 14111; ",510" ignored
//   warning: "abc" read as 0; "abc" ignored      (an integer word with no number)
// Integers are shown as the value used, decimals as the number's text.
// Empty when the word is all number (leading blanks allowed), and for a
// decimal word with no number in it, which is not read as 0 but refused.
std::string leftover_warning(std::string_view word, const numbers::IntegerReading& reading);
std::string leftover_warning(std::string_view word, const numbers::DecimalReading& reading);

}  // namespace zorvik::run
