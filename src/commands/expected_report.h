#pragma once
// What a command's text should make the radio report, carried beside the
// text by whatever made it (the command table for a fixed text, a builder
// for a composed one), so that a confirmation never reads our own text back.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::commands {

// The query that shows a command's effect.
enum class Query {
  identity,  // "ID;": the command leaves no state the radio reports; an
             // answer shows that the radio is there and took the line
  status,    // "IF;"
  vfo_a,     // "FA;"
  vfo_b,     // "FB;"
  lock,      // "LK;": the dial lock
  tuner,     // "AC;": the antenna tuner
  // The TS-990's own queries, where others read the IF answer:
  receiver,  // "CB;": Main (VFO A) or Sub (VFO B) as `function`
  transmit,  // "TB;": transmit on Sub, as `split`
  mode,      // "OM0;": the Main receiver's mode
  channel,   // "MN0;": the Main receiver's memory channel
};

// The query's text as the radio is sent it: "IF;".
std::string_view query_text(Query query);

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
  std::optional<bool> locked;    // LK
  std::optional<bool> tuner_on;  // AC
};

// A change measured from the IF answer before the text was sent.
enum class Step { none, dial_up, dial_down, offset_up, offset_down };

struct ExpectedReport {
  Query query = Query::identity;
  Expected expected;
  Step step = Step::none;
  // How far one step moves, in Hz; 0 when it depends on a setting the radio
  // holds, and only the direction of the change is checked.
  int step_hz = 0;
};

}  // namespace zorvik::commands
