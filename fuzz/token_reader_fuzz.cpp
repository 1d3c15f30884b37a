// Fuzzes the console's token reader: the first byte says how many reads to
// make (its low five bits) and how much each read of the console brings
// (its top three), the next bytes which reads (integer of width 0 to 3, decimal, word,
// rest of line), and the remaining bytes are the console's input. Besides
// running clean under the sanitizers, every read must keep its contract.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/token_reader.h"
#include "fuzz_terminal.h"
#include "numbers/characters.h"
#include "numbers/conversions.h"

namespace {

using zorvik::console::TokenReader;
using Status = TokenReader::Status;
using zorvik::numbers::is_blank;

void check(bool condition) {
  if (!condition) std::abort();
}

std::uint32_t bits_of(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Returns whether the read met the end of the input.
bool read_once(TokenReader& reader, std::uint8_t operation) {
  constexpr std::int64_t saturation = zorvik::numbers::IntegerScanner::saturation;
  switch (operation % 4) {
    case 0: {
      const int width = (operation / 4) % 4;
      const TokenReader::Integer r = reader.read_integer(width);
      if (r.status == Status::value) {
        // Far beyond 16 bits the value only has to stay far beyond them: it
        // stops growing at the saturation point.
        check(r.value >= -saturation && r.value <= saturation);
        if (r.value > -saturation && r.value < saturation) {
          check(r.low_16_bits == zorvik::numbers::low_16_bits(r.value));
        }
        // With a width, at most that many characters: a sign and width-1 digits.
        if (width == 1) check(r.value >= 0 && r.value <= 9);
        if (width == 2) check(r.value >= -9 && r.value <= 99);
        if (width == 3) check(r.value >= -99 && r.value <= 999);
        check(!r.text.empty() && r.text.size() <= zorvik::numbers::shown_length + 40);
        if (r.text.size() <= zorvik::numbers::shown_length) {
          check(zorvik::numbers::read_integer(r.text).value == r.value);
        }
      } else {
        check(r.value == 0 && r.low_16_bits == 0 && r.text.empty());
      }
      return r.status == Status::end_of_input;
    }
    case 1: {
      const TokenReader::Decimal r = reader.read_decimal();
      if (r.status == Status::value) {
        check(!r.text.empty() && !is_blank(r.text.front()));
        // However long the number, its text for messages is shortened.
        check(r.text.size() <= zorvik::numbers::shown_length + 40);
        // The text as typed, when it is whole, reads back as the same number.
        if (r.text.size() <= zorvik::numbers::shown_length) {
          check(bits_of(zorvik::numbers::read_decimal(r.text).value) == bits_of(r.value));
        }
      } else {
        check(r.text.empty());
      }
      return r.status == Status::end_of_input;
    }
    case 2: {
      std::string word = "left over";
      const Status s = reader.read_word(word);
      check(s != Status::not_a_number);
      if (s == Status::value) {
        check(!word.empty() && word.size() <= 80);
        for (char c : word) check(!is_blank(c));
      } else {
        check(word.empty());
      }
      return s == Status::end_of_input;
    }
    default:
      return !reader.discard_line();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t reads = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::uint8_t* operations = data + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1 + reads), size - 1 - reads);

  // The first byte's top bits choose how much each read of the input
  // brings: a character at a time as from a terminal, up to all of it.
  static constexpr std::size_t chunks[] = {1, 1, 2, 3, 7, 64, 4096, 1 << 20};
  zorvik::fuzz::FuzzTerminal terminal(input, chunks[data[0] / 32]);
  TokenReader reader(terminal);
  bool ended = false;
  for (std::size_t i = 0; i < reads; ++i) {
    const bool met_end = read_once(reader, operations[i]);
    // Once a read has met the end with nothing left unread, every later read
    // meets it too.
    if (ended) check(met_end);
    ended = ended || met_end;
  }
  // The input is not asked for again once it has ended.
  check(terminal.reads_after_end() <= 1);
  return 0;
}
