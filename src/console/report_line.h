#pragma once
// The line a terminal writes to standard error for a problem, the same on
// every host.

#include <string>
#include <string_view>

namespace zorvik::console {

// "zorvik: ", then `problem`, then a line break.
std::string report_line(std::string_view problem);

}  // namespace zorvik::console
