#pragma once
// A console for the fuzz targets: standard input is a given string, and what
// is written is kept. Unlike the unit tests' fake it counts the reads asked
// for after the input ended, and keeps only the last few thousand characters
// written (all the checks look at), however long a run goes on.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zorvik::fuzz {

class FuzzTerminal final : public console::Terminal {
 public:
  // Each read brings `chunk` characters at most, as a pipe brings what it
  // holds; one, as from a terminal typed into slowly, unless told.
  explicit FuzzTerminal(std::string_view input, std::size_t chunk = 1)
      : input_(input), chunk_(chunk < 1 ? 1 : chunk) {}

  bool write(std::string_view text) override {
    output_ += text;
    if (output_.size() > 2 * kept) output_.erase(0, output_.size() - kept);
    return true;
  }
  std::size_t write_now(std::string_view text) override {
    write(text);
    return text.size();
  }
  void clear() override {}
  void report(std::string_view line) override { errors_ += std::string(line) + "\n"; }
  void report_whole(std::string_view line) override { report(line); }
  std::string_view read_some() override {
    if (next_ >= input_.size()) {
      ++reads_after_end_;
      return {};
    }
    const std::string_view piece = input_.substr(next_, chunk_);
    next_ += piece.size();
    return piece;
  }

  // At least the last `kept` characters written.
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  // How often input was asked for once it had ended.
  int reads_after_end() const { return reads_after_end_; }

  static constexpr std::size_t kept = 4096;

 private:
  std::string_view input_;
  std::size_t chunk_;
  std::size_t next_ = 0;
  std::string output_;
  std::string errors_;
  int reads_after_end_ = 0;
};

}  // namespace zorvik::fuzz
