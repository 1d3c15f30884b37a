#include "serial/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/fake_clock.h"
#include "serial/fake_serial_service.h"

namespace zorvik::serial {
namespace {

using clock::Deadline;

TEST(Query, DropsWhatIsWaitingButNeverWithoutEnd) {
  const struct {
    std::size_t waiting;
    std::size_t dropped;
  } cases[] = {
      {0, 0}, {1, 1}, {38, 38}, {most_dropped, most_dropped}, {most_dropped + 7, most_dropped}};
  for (const auto& c : cases) {
    FakeLine line;
    line.waiting.assign(c.waiting, 'x');
    FakePort port(line);
    EXPECT_EQ(drop_waiting(port), c.dropped) << c.waiting;
    EXPECT_EQ(line.waiting.size(), c.waiting - c.dropped);
    EXPECT_EQ(line.read_bounds.size(), 0u) << "dropping never waits";
  }
}

TEST(Query, SendsTheWholeQueryThenWaitsForItToLeave) {
  clock::FakeClock clock;
  FakeLine line;
  FakePort port(line);
  EXPECT_EQ(send_query(port, "IF;", Deadline(clock, 500)), LineStatus::done);
  EXPECT_EQ(line.sent, "IF;");
  EXPECT_EQ(line.calls, "wwwd");

  FakeLine failing;
  failing.failing_writes = {1};
  FakePort broken(failing);
  EXPECT_EQ(send_query(broken, "IF;", Deadline(clock, 500)), LineStatus::failed);
  EXPECT_EQ(failing.sent, "I") << "nothing written after the first failure";
  EXPECT_EQ(broken.error(), "Input/output error");

  FakeLine stuck;
  stuck.busy_drains = 1;
  FakePort slow(stuck);
  EXPECT_EQ(send_query(slow, "FA;", Deadline(clock, 500)), LineStatus::timed_out);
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
  EXPECT_EQ(line.read_bounds.size(), 2u) << "no bound left: no read";
}

}  // namespace
}  // namespace zorvik::serial
