#pragma once
// ZORVIK_COM<n>_RADIO: the family of the radio on COM n (commands/
// radio_family.h), or "auto" to choose it by the radio's identity. Unset,
// it is the TS-440's (the IC-10 protocol).

#include <string>

#include "commands/radio_family.h"
#include "run/settings.h"

namespace zorvik::run {

struct RadioChoice {
  commands::Family family = commands::Family::ts440;
  bool automatic = false;  // "auto": the family is chosen by the ID answer
  std::string refusal;     // the setting is not a family: the line that says so
};

// What the settings say of COM `port`'s radio. A value that names no family
// is refused as a line setting is, before anything is opened:
//   ZORVIK_COM1_RADIO=ts999 is not a radio family: give one of ts440, ...
RadioChoice radio_choice(int port, const Settings& settings);

// "ZORVIK_COM1_RADIO" for port 1.
std::string radio_variable(int port);

// The line that ends a run on a radio whose "ID;" answer names no family
// zorvik knows.
std::string unknown_identity_line(int port, const std::string& answer);

// The warning for an identity other radios answer too, "" for any other:
//   warning: the radio answered "ID017;": the TS-570D and the Elecraft K2, K3
//   and KX3 answer 017; taken as ts570 (set ZORVIK_COM1_RADIO to choose)
std::string shared_identity_warning(int port, const std::string& answer, commands::Family family);

// The line that ends a confirmed run, before its text, on a radio whose
// "ID;" answer names a family other than `family`, the one set for COM
// `port`; an identity other radios answer too is said to be one:
//   the radio answered "ID019;": a TS-2000, not a radio of the TS-440
//   family; set ZORVIK_COM1_RADIO=ts2000; nothing sent to the radio
std::string other_family_line(int port, const std::string& answer, commands::Family family);

}  // namespace zorvik::run
