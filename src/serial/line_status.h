#pragma once
// The serial line's status word as the PC's serial service gives it: the
// high byte is the line status, the low byte is not used.

#include <cstdint>

namespace zorvik::serial {

struct LineStatus {
  static constexpr std::uint16_t data_ready = 0x0100;         // a received character waits
  static constexpr std::uint16_t transmitter_empty = 0x2000;  // a character may be written
  static constexpr std::uint16_t time_out = 0x8000;           // after a send: it was not sent

  std::uint16_t bits = 0;

  bool has(std::uint16_t mask) const { return (bits & mask) == mask; }
};

// The set-up byte for 4800 baud (bits 7-5 = 110), no parity (bits 4-3 = 00),
// one stop bit (bit 2 = 0) and eight data bits (bits 1-0 = 11).
inline constexpr std::uint8_t setup_4800_8n1 = 0xC3;

}  // namespace zorvik::serial
