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
  explicit FakeTerminal(std::string input = {}) : input_(std::move(input)) {}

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
  // One character a read, as from a terminal typed into slowly, so that
  // `unread` shows what the reader took.
  std::string_view read_some() override {
    if (next_ >= input_.size()) return {};
    return std::string_view(input_).substr(next_++, 1);
  }

  // What has not been read yet.
  std::string unread() const { return input_.substr(next_); }

  std::string output;
  std::string errors;
  bool stalled = false;   // standard output takes nothing
  int whole_reports = 0;  // of the lines in `errors`, those made by report_whole

 private:
  std::string input_;
  std::size_t next_ = 0;
};

}  // namespace zorvik::console
