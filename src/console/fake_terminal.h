#pragma once
// A terminal for tests: replies come from a string, output is collected, and
// each screen clear is written into the output as "<CLEAR>" so a test can
// see where it happened.

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zorvik::console {

class FakeTerminal final : public Terminal {
 public:
  // Each read brings `chunk` characters at most, as a pipe brings what it
  // holds (one, as from a terminal typed into slowly, unless told).
  explicit FakeTerminal(std::string input = {}, std::size_t chunk = 1)
      : input_(std::move(input)), chunk_(chunk) {}

  bool write(std::string_view text) override {
    if (stalled) return false;
    output += text;
    return true;
  }
  std::size_t write_now(std::string_view text) override {
    if (stalled) return 0;
    output += text;
    return text.size();
  }
  void clear() override { output += "<CLEAR>"; }
  void report(std::string_view line) override {
    errors += line;
    errors += '\n';
  }
  void report_whole(std::string_view line) override {
    ++whole_reports;
    report(line);
  }
  std::string_view read_some() override {
    if (next_ >= input_.size()) return {};
    const std::string_view piece = std::string_view(input_).substr(next_, chunk_);
    next_ += piece.size();
    return piece;
  }

  // What has not been read yet (with a chunk of one, what the reader took
  // no look at).
  std::string unread() const { return input_.substr(next_); }

  std::string output;
  std::string errors;
  bool stalled = false;   // standard output takes nothing
  int whole_reports = 0;  // of the lines in `errors`, those made by report_whole

 private:
  std::string input_;
  std::size_t chunk_;
  std::size_t next_ = 0;
};

}  // namespace zorvik::console
