#pragma once
// What a command's text should make the radio report, carried beside the
// text by whatever made it (the command table for a fixed text, a builder
// for a composed one), so that a confirmation never reads our own text back.

#include <cstdint>
#include <optional>

namespace zorvik::commands {

// The query that shows a command's effect.
enum class Query {
  identity,  // "ID;": the command leaves no state to read; an answer shows
             // that the radio is there and took the line
  status,    // "IF;"
  vfo_a,     // "FA;"
  vfo_b,     // "FB;"
};

// What the answer must show; a field left empty is not looked at.
struct Expected {
  std::optional<std::uint64_t> vfo_hz;  // FA/FB: the frequency that was sent
  std::optional<int> function;          // 0 VFO A, 1 VFO B, 2 memory
  std::optional<int> channel;
  std::optional<std::uint64_t> hz;  // the IF frequency
  std::optional<int> mode;
  std::optional<bool> transmitting;
  std::optional<bool> rit;
  std::optional<bool> xit;
  std::optional<bool> split;
  std::optional<bool> scanning;
  std::optional<int> offset_hz;
};

// A change measured from the IF answer before the text was sent.
enum class Step { none, dial_up, dial_down, offset_up, offset_down };

struct ExpectedReport {
  Query query = Query::identity;
  Expected expected;
  Step step = Step::none;
};

}  // namespace zorvik::commands
