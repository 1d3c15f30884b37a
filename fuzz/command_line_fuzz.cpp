// Fuzzes the command-line readings with arbitrary words. Besides running
// clean under the sanitizers, each reading must agree with the C library on
// the words the C library reads the same way: read_integer with strtoll
// (base 10: the value, up to where it saturates, and the characters taken)
// wherever strtoll does not overflow, and read_decimal with strtof once D is
// read as E, on words without the letters that make strtof read
// hexadecimal, infinity or NaN.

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
  const zorvik::numbers::IntegerReading reading = zorvik::numbers::read_integer(word);
  errno = 0;
  char* end = nullptr;
  const long long expected = std::strtoll(word.c_str(), &end, 10);
  if (errno == ERANGE) return;
  const auto length = static_cast<std::size_t>(end - word.c_str());
  if (reading.number != (length > 0)) std::abort();
  if (reading.number && reading.used != length) std::abort();
  // The whole value, far beyond 16 bits, up to where it saturates.
  const std::int64_t saturation = zorvik::numbers::IntegerScanner::saturation;
  if (expected > -saturation && expected < saturation && reading.value != expected) std::abort();
  if (expected >= saturation && reading.value != saturation) std::abort();
  if (expected <= -saturation && reading.value != -saturation) std::abort();
}

void check_decimal(const std::string& word) {
  const zorvik::numbers::DecimalReading reading = zorvik::numbers::read_decimal(word);
  const float got = reading.value;
  std::string as_e = word;
  for (char& c : as_e) {
    if (c == 'd' || c == 'D') c = 'e';
    // strtof's other forms: hexadecimal, infinity, NaN.
    if (std::strchr("xXiInNpP", c) != nullptr && c != '\0') return;
  }
  errno = 0;
  char* end = nullptr;
  const float expected = std::strtof(as_e.c_str(), &end);
  const auto length = static_cast<std::size_t>(end - as_e.c_str());
  if (reading.number != (length > 0)) std::abort();
  if (reading.number && reading.used != length) std::abort();
  if (bits_of(got) != bits_of(expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view word(reinterpret_cast<const char*>(data), size);
  // The readings themselves, on the word as it is (NUL bytes included).
  zorvik::numbers::read_integer(word);
  zorvik::numbers::read_decimal(word);
  // The C library stops at the first NUL, as a command-line word ends there.
  const std::string c_word(word.substr(0, word.find('\0')));
  check_integer(c_word);
  check_decimal(c_word);
  return 0;
}
