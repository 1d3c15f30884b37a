#include "commands/radio_family.h"

namespace zorvik::commands {

// The identities are kenwood.c's kenwood_id_string_list (lines 101-125 at
// Hamlib commit 8319dc5d5); the grouping follows the drivers: ic10.c
// (lines 2-3: "TS-940, TS-811, TS-711, TS-440, and R-5000") and ts140.c,
// ts680.c (FN-style VFO selection); ts450s.c, ts690.c, ts850.c, ts950.c;
// ts570.c, ts870s.c; ts2000.c; ts480.c; ts590.c; ts890s.c; ts990s.c.
const std::array<FamilyFacts, family_count> families = {{
    {Family::ts440,
     "ts440",
     "TS-440",
     "TS-440S, TS-940S, TS-711, TS-811, R-5000, TS-140S, TS-680S",
     {"001", "002", "003", "004", "005", "006"},
     false},
    {Family::ts450,
     "ts450",
     "TS-450",
     "TS-450S, TS-690S, TS-850S, TS-950S, TS-950SDX",
     {"008", "009", "010", "011", "012", ""},
     false},
    {Family::ts570,
     "ts570",
     "TS-570",
     "TS-570D, TS-570S, TS-870S",
     {"015", "017", "018", "", "", ""},
     false},
    {Family::ts2000, "ts2000", "TS-2000", "TS-2000", {"019", "", "", "", "", ""}, false},
    {Family::ts480, "ts480", "TS-480", "TS-480", {"020", "", "", "", "", ""}, false},
    {Family::ts590, "ts590", "TS-590", "TS-590S, TS-590SG", {"021", "023", "", "", "", ""}, false},
    {Family::ts890, "ts890", "TS-890", "TS-890S", {"024", "", "", "", "", ""}, true},
    {Family::ts990, "ts990", "TS-990", "TS-990S", {"022", "", "", "", "", ""}, true},
}};

std::optional<Family> family_named(std::string_view name) {
  for (const FamilyFacts& f : families) {
    if (f.name == name) return f.family;
  }
  return std::nullopt;
}

std::string_view family_names() {
  return "ts440, ts450, ts570, ts2000, ts480, ts590, ts890, ts990 or auto";
}

std::string_view named_family_names() {
  return "ts440, ts450, ts570, ts2000, ts480, ts590, ts890 or ts990";
}

namespace {

// The three digits of "ID019;" or "ID 019;" (kenwood.c 1133-1138 skips a
// blank after ID), or nothing.
std::optional<std::string_view> identity_digits(std::string_view answer) {
  if (answer.size() < 6 || answer.substr(0, 2) != "ID" || answer.back() != ';') return std::nullopt;
  std::string_view digits = answer.substr(2, answer.size() - 3);
  if (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return digits;
}

}  // namespace

std::optional<Family> family_for_identity(std::string_view answer) {
  const auto digits = identity_digits(answer);
  if (!digits) return std::nullopt;
  for (const FamilyFacts& f : families) {
    for (const std::string_view id : f.ids) {
      if (!id.empty() && id == *digits) return f.family;
    }
  }
  return std::nullopt;
}

std::string_view shared_identity(std::string_view answer) {
  const auto digits = identity_digits(answer);
  if (!digits) return "";
  // kenwood.c 78, 88, 116, 120-121, 138.
  if (*digits == "006") return "the TS-140S and the TS-680S both answer 006";
  if (*digits == "017") return "the TS-570D and the Elecraft K2, K3 and KX3 answer 017";
  if (*digits == "020") return "the TS-480, PT-8000A, SDRuno and Malachite answer 020";
  return "";
}

}  // namespace zorvik::commands
