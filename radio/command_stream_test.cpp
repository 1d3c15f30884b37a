#include "radio/command_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::radio {
namespace {

// The pieces as text, an overlong one marked with a trailing "+".
std::vector<std::string> cut(const std::vector<std::string>& chunks) {
  CommandStream stream;
  std::vector<std::string> texts;
  for (const std::string& chunk : chunks) {
    for (const Piece& piece : stream.feed(chunk)) {
      texts.push_back(piece.text + (piece.overlong ? "+" : ""));
    }
  }
  return texts;
}

TEST(CommandStream, CutsAtEachSemicolon) {
  const std::string long_run(CommandStream::longest_command + 10, 'x');
  const std::string kept(CommandStream::longest_command, 'x');
  const struct {
    std::vector<std::string> chunks;
    std::vector<std::string> commands;
  } cases[] = {
      {{";FA00014111510;"}, {"", "FA00014111510"}},
      {{";;"}, {"", ""}},
      {{";FB00007050000;AT1;"}, {"", "FB00007050000", "AT1"}},
      {{";FN0;MW0 090001411151010    ;FN2;MC009;"},
       {"", "FN0", "MW0 090001411151010    ", "FN2", "MC009"}},
      // Characters arrive one at a time on the line.
      {{";", "F", "A", ";", "I", "D"}, {"", "FA"}},
      {{"ID"}, {}},
      {{"FA;\n", "ID;\r\n"}, {"FA", "ID"}},
      {{"MW0 \n;"}, {"MW0 \n"}},  // only line breaks before a command are dropped
      {{long_run + ";ID;"}, {kept + "+", "ID"}},
      {{long_run.substr(0, 40), long_run.substr(40), ";"}, {kept + "+"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cut(c.chunks), c.commands) << "first chunk: " << c.chunks.front();
  }
}

}  // namespace
}  // namespace zorvik::radio
