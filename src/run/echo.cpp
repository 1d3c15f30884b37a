#include "run/echo.h"

#include <string>

namespace zorvik::run {

void Echo::not_sent(char ch) {
  std::string line(1, ch);
  line += "Error sending: ";
  line += ch;
  line += '\n';
  terminal_.write(line);
}

}  // namespace zorvik::run
