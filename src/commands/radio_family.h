#pragma once
// The radio families: groups of Kenwood radios that take the same control
// texts and report in the same way, as Hamlib's Kenwood drivers group them
// (rigs/kenwood/ in github.com/Hamlib/Hamlib). ZORVIK_COMn_RADIO names the
// family of the radio on COM n; unset, it is the TS-440's.

#include <array>
#include <optional>
#include <string_view>

namespace zorvik::commands {

enum class Family { ts440, ts450, ts570, ts2000, ts480, ts590, ts890, ts990 };
inline constexpr std::size_t family_count = 8;

struct FamilyFacts {
  Family family;
  std::string_view name;    // as ZORVIK_COMn_RADIO gives it: "ts590"
  std::string_view title;   // as messages name it: "TS-590"
  std::string_view radios;  // the radios of the family
  // The identity answers ("ID021;") of its radios, as kenwood.c lists them.
  std::array<std::string_view, 6> ids;
  bool letter_modes;  // modes from 10 up are written as letters, 'A' for 10
};

// Every family, in the order of Family.
extern const std::array<FamilyFacts, family_count> families;

inline const FamilyFacts& facts(Family family) {
  return families[static_cast<std::size_t>(family)];
}

// The family `name` names (as typed, lower case), if any.
std::optional<Family> family_named(std::string_view name);

// The name that asks for the family to be chosen by the radio's identity.
inline constexpr std::string_view automatic_family = "auto";

// The names ZORVIK_COMn_RADIO takes, for messages: "ts440, ts450, ..., auto".
std::string_view family_names();

// The names of the families alone, without "auto": "ts440, ts450, ..., ts890
// or ts990", for when "auto" is what could not find the family.
std::string_view named_family_names();

// The family whose radios answer "ID;" with `answer` ("ID019;", or with a
// blank after ID, as some send it), if any radio zorvik knows does.
std::optional<Family> family_for_identity(std::string_view answer);

// What else answers with the same identity, as kenwood.c notes it ("" if
// nothing): "the Elecraft K2 and K3 answer 017 too".
std::string_view shared_identity(std::string_view answer);

}  // namespace zorvik::commands
