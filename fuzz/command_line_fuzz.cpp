// Fuzzes the command-line conversions with arbitrary words. Besides running
// clean under the sanitizers, each conversion must agree with the C library
// on the words the C library reads the same way: integer_value with strtoll
// (base 10, low 16 bits) wherever strtoll does not overflow, and
// decimal_value with strtof once D is read as E, on words without the
// letters that make strtof read hexadecimal, infinity or NaN.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/conversions.h"

namespace {

std::uint32_t bits_of(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

void check_integer(const std::string& word) {
  const std::int16_t got = zorvik::numbers::integer_value(word);
  errno = 0;
  const long long expected = std::strtoll(word.c_str(), nullptr, 10);
  if (errno == ERANGE) return;
  if (got != zorvik::numbers::low_16_bits(expected)) std::abort();
}

void check_decimal(const std::string& word) {
  const zorvik::numbers::DecimalReading reading = zorvik::numbers::read_decimal(word);
  const float got = zorvik::numbers::decimal_value(word);
  if (bits_of(got) != bits_of(reading.value)) std::abort();
  std::string as_e = word;
  for (char& c : as_e) {
    if (c == 'd' || c == 'D') c = 'e';
    // strtof's other forms: hexadecimal, infinity, NaN.
    if (std::strchr("xXiInNpP", c) != nullptr && c != '\0') return;
  }
  errno = 0;
  char* end = nullptr;
  const float expected = std::strtof(as_e.c_str(), &end);
  std::size_t blanks = 0;
  while (blanks < as_e.size() && std::strchr(" \t\n\v\f\r", as_e[blanks]) != nullptr) ++blanks;
  const auto length = static_cast<std::size_t>(end - as_e.c_str());
  // What the scanner takes beyond the number in the hope of an exponent: an
  // exponent letter and its sign, which strtof leaves; only a number that
  // has no exponent yet can hope for one.
  const bool has_exponent = as_e.find_first_of("eE", blanks) < length;
  std::size_t hoped = 0;
  if (length > 0 && !has_exponent && length < as_e.size() &&
      (as_e[length] == 'e' || as_e[length] == 'E')) {
    hoped = 1;
    if (length + 1 < as_e.size() && (as_e[length + 1] == '+' || as_e[length + 1] == '-')) hoped = 2;
  }
  // A number whose characters, those hoped for included, go past the bound
  // is no number; strtof reads on.
  if (length > 0 && length + hoped > blanks + zorvik::numbers::longest_number) {
    if (reading.number || bits_of(got) != bits_of(0.0f)) std::abort();
    return;
  }
  if (reading.number != (length > 0)) std::abort();
  if (reading.number && reading.used != length) std::abort();
  if (bits_of(got) != bits_of(expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view word(reinterpret_cast<const char*>(data), size);
  // The conversions themselves, on the word as it is (NUL bytes included).
  zorvik::numbers::integer_value(word);
  zorvik::numbers::decimal_value(word);
  // The C library stops at the first NUL, as a command-line word ends there.
  const std::string c_word(word.substr(0, word.find('\0')));
  check_integer(c_word);
  check_decimal(c_word);
  return 0;
}
