#pragma once
// The radio's command line: zorvik-radio [--link PATH] [--state] [--help].

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {

struct Options {
  std::string link;          // where to make a symbolic link to the port; "" = none
  bool print_state = false;  // print the whole state on exit
  bool help = false;
};

// Reads the words after the program's name into `options`. Returns "" or
// what is wrong with them.
std::string parse_options(const std::vector<std::string_view>& words, Options& options);

// The usage text, several lines.
std::string usage();

}  // namespace zorvik::radio
