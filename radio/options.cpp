#include "radio/options.h"

namespace zorvik::radio {

std::string parse_options(const std::vector<std::string_view>& words, Options& options) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--state") {
      options.print_state = true;
    } else if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--link") {
      if (i + 1 == words.size() || words[i + 1].empty()) return "--link needs a path";
      options.link = std::string(words[++i]);
    } else if (word.substr(0, 7) == "--link=") {
      if (word.size() == 7) return "--link needs a path";
      options.link = std::string(word.substr(7));
    } else {
      return "unknown word: " + std::string(word);
    }
  }
  return {};
}

std::string usage() {
  return "usage: zorvik-radio [--link PATH] [--state]\n"
         "A virtual Kenwood TS-440 on a pseudo-terminal. The first line printed is the\n"
         "port's device path; then one line per command received, with its effect.\n"
         "  --link PATH  also make a symbolic link at PATH to the port (removed on exit)\n"
         "  --state      print the radio's whole state when it ends\n"
         "Ctrl-C (SIGINT) or SIGTERM ends it.\n";
}

}  // namespace zorvik::radio
