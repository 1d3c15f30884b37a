#pragma once
// Parameters for builder tests: command-line words by position, and scripted
// prompt replies for the positions the words do not reach.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "commands/parameters.h"
#include "numbers/conversions.h"

namespace zorvik::commands {

class FakeParameters final : public Parameters {
 public:
  // `words` stand at positions 3, 4, 5... as on the command line.
  explicit FakeParameters(std::vector<std::string> words = {}) : words_(std::move(words)) {}

  // A word is read as the command line's words are: a frequency in which no
  // number starts is unreadable, a channel or mode no 16-bit field holds is
  // refused.
  Reply frequency(CommandValues& values, int position) override {
    asked.push_back("frequency@" + std::to_string(position));
    if (const std::string* w = word(position)) {
      const numbers::DecimalReading reading = numbers::read_decimal(*w);
      values.frequency = reading.value;
      values.frequency_entry = *w;
      return reading.number ? Reply::given : Reply::unreadable;
    }
    return next_reply();
  }
  Reply channel(CommandValues& values, int position) override {
    asked.push_back("channel@" + std::to_string(position));
    if (const std::string* w = word(position)) return integer_from(*w, values.channel);
    return next_reply();
  }
  Reply mode(CommandValues& values, int position) override {
    asked.push_back("mode@" + std::to_string(position));
    if (const std::string* w = word(position)) return integer_from(*w, values.mode);
    return next_reply();
  }
  std::string refusal() const override { return "refused"; }

  std::deque<Reply> prompt_replies;  // what the prompts answer, in order
  std::vector<std::string> asked;

 private:
  static Reply integer_from(const std::string& word, std::int16_t& field) {
    const numbers::IntegerReading reading = numbers::read_integer(word);
    if (!numbers::fits_16_bits(reading.value)) return Reply::refused;
    field = static_cast<std::int16_t>(reading.value);
    return Reply::given;
  }
  const std::string* word(int position) const {
    const auto index = static_cast<std::size_t>(position - 3);
    return index < words_.size() ? &words_[index] : nullptr;
  }
  Reply next_reply() {
    if (prompt_replies.empty()) return Reply::ended;
    const Reply r = prompt_replies.front();
    prompt_replies.pop_front();
    return r;
  }
  std::vector<std::string> words_;
};

}  // namespace zorvik::commands
