/*
 * Runs the query functions and Port::ask against a scripted line and a fake clock. A FakeLine
 * holds what is waiting, the replies and the faults to play, and records what the FakePort over it
 * did: the text sent, the order of the calls and the bound of each read. The tests check that
 * record beside the returned status, since a right status can still hide an extra read or one that
 * waits too long.
 */
#include "serial/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/fake_clock.h"
#include "serial/fake_serial_service.h"

namespace zorvik::serial {
namespace {

using clock::Deadline;

TEST(Query, DiscardsEverythingWaitingHoweverMuchUntilTheLineIsQuiet) {
  for (const std::size_t waiting :
       {std::size_t{0}, std::size_t{1}, std::size_t{38}, std::size_t{10240}, std::size_t{100000}}) {
    FakeLine line;
    line.waiting.assign(waiting, 'x');
    FakePort port(line);
    clock::FakeClock clock;
    std::size_t seen = 0;
    // `done` is also what a passed deadline gives, so the status alone does not show that silence
    // ended it; the emptied line and the last read's 60 ms bound do.
    EXPECT_EQ(discard_until_quiet(port, 60, Deadline(clock, 5000),
                                  [&](std::string_view piece) { seen += piece.size(); }),
              LineStatus::done);
    EXPECT_EQ(seen, waiting);
    EXPECT_EQ(line.waiting, "") << "nothing left, however much there was";
    ASSERT_FALSE(line.read_bounds.empty());
    EXPECT_EQ(line.read_bounds.back(), 60) << "the last read found the line quiet";
  }
}

TEST(Query, TheBoundsFitTheLine) {
  LineSettings slow;
  slow.speed = 1200;
  slow.stop_bits = 2;
  LineSettings usual;  // 4800 baud, 8N1
  // At 8N1 a character is 10 bits, so 41 characters at 4800 baud take 85.4 ms, rounded up to 86.
  // With two stop bits it is 11 bits, and 41 characters at 1200 baud take 375.8 ms, hence 376
  // below.
  EXPECT_EQ(answer_bound_ms(usual, 3), 600 + 86);
  EXPECT_EQ(answer_bound_ms(slow, 3), 600 + 376);
  EXPECT_GT(answer_bound_ms(slow, 3), 700) << "a radio 700 ms late at 1200 baud is in time";
  // Two characters' time and a USB adapter's latency timer.
  EXPECT_EQ(quiet_ms(usual), 5 + 16);
  EXPECT_EQ(confirm_bound_ms(usual), 7 * 686);
}

TEST(Query, APortOfCharactersAsksWithTheWholeQueryLeftThenReadsTheAnswer) {
  clock::FakeClock clock;
  std::vector<std::string> pieces;
  const auto take = [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return piece.find(';') != std::string_view::npos;
  };
  FakeLine line;
  line.replies = {{"IF;", "IF0001;"}};
  FakePort port(line);
  EXPECT_EQ(port.ask("IF;", Deadline(clock, 500), take), LineStatus::done);
  EXPECT_EQ(line.sent, "IF;");
  // One write for each character, then the drain, then a single read.
  EXPECT_EQ(line.calls, "wwwdr");
  EXPECT_EQ(pieces, std::vector<std::string>{"IF0001;"});

  FakeLine failing;
  // Writes count from 0, so `I` goes out and the write of `F` fails.
  failing.failing_writes = {1};
  FakePort broken(failing);
  EXPECT_EQ(broken.ask("IF;", Deadline(clock, 500), take), LineStatus::failed);
  EXPECT_EQ(failing.sent, "I") << "nothing written after the first failure";
  EXPECT_EQ(broken.failure().problem, "Input/output error");
  EXPECT_EQ(broken.failure().kind, FailureKind::system);
  EXPECT_EQ(failing.calls, "ww") << "nothing read";

  FakeLine stuck;
  stuck.busy_drains = 1;
  FakePort slow(stuck);
  EXPECT_EQ(slow.ask("FA;", Deadline(clock, 500), take), LineStatus::timed_out);
  EXPECT_EQ(stuck.calls, "wwwd") << "nothing read";
}

TEST(Query, HandsOnEachPieceUntilTheCallerHasItsAnswer) {
  clock::FakeClock clock;
  FakeLine line;
  line.waiting = "IF0001;";
  FakePort port(line);
  std::vector<std::string> pieces;
  const auto take = [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return piece.find(';') != std::string_view::npos;
  };
  EXPECT_EQ(read_answer(port, Deadline(clock, 500), take), LineStatus::done);
  EXPECT_EQ(pieces, std::vector<std::string>{"IF0001;"});
  // Nothing more comes: the bound runs out, and no read waits longer than it.
  EXPECT_EQ(read_answer(port, Deadline(clock, 500), take), LineStatus::timed_out);
  ASSERT_EQ(line.read_bounds.size(), 2u);
  for (const int bound : line.read_bounds) EXPECT_LE(bound, 500);
  EXPECT_EQ(read_answer(port, Deadline(clock, 0), take), LineStatus::timed_out);
  // The count stays at the two reads made before, one for each earlier call.
  EXPECT_EQ(line.read_bounds.size(), 2u) << "no bound left: no read";
}

}  // namespace
}  // namespace zorvik::serial
