#include "console/report_line.h"

namespace zorvik::console {

std::string report_line(std::string_view problem) {
  std::string line = "zorvik: ";
  line += problem;
  line += '\n';
  return line;
}

}  // namespace zorvik::console
