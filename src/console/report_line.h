#pragma once
// The line a terminal writes to standard error for a problem, the same on
// every host.

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::console {

// What is done with a word (a run of characters without a blank) longer
// than `longest_word` (below): cut there, with "..." after it; or kept
// whole, for a line whose maker bounds it (the byte trace).
enum class LongWords { cut, kept };

// "zorvik: ", then `problem` with each control character in it escaped
// (\n, \r, \t, \xNN), then a line break.
std::string report_line(std::string_view problem, LongWords long_words = LongWords::cut);

// `text` as it may be put into a problem line: the line report_line makes
// of it is the same, but the text is no longer than the report shows it. Of
// each run of characters without a blank, what follows its first
// `longest_word` + 1 characters is left out, as the report leaves it out
// (the one after the first `longest_word` is what marks the cut). A word
// of any length quoted in a report then costs no more than the report.
std::string reportable(std::string_view text);

// A word longer than this is cut in a report: a device path or a number as
// typed is quoted whole up to here, and no report grows with its input.
inline constexpr std::size_t longest_word = 100;

}  // namespace zorvik::console
