#include "radio/log_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::radio {
namespace {

// A pipe made for one test, both ends closed at its end.
struct Pipe {
  explicit Pipe(bool small = false) {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // As small as a pipe gets, so it fills after a few lines: with room
    // for one page, poll reports no room once anything is in it.
    if (small) {
      EXPECT_EQ(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 4096);
    }
  }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  // All that can be read now, without waiting.
  std::string read_now() {
    std::string text;
    const int flags = ::fcntl(fds[0], F_GETFL);
    ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::fcntl(fds[0], F_SETFL, flags);
    return text;
  }
  void close_reader() {
    ::close(fds[0]);
    fds[0] = -1;
  }
  int fds[2] = {-1, -1};
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string report = "zorvik-radio: log full; ";

TEST(LogOutput, PassesLinesOnInOrderAsTheStreamTakesThem) {
  Pipe pipe;
  LogOutput log(pipe.fds[1]);
  log.line("FA;  first");
  log.line("");
  log.line("ID;  last");
  EXPECT_FALSE(log.waiting());
  EXPECT_EQ(pipe.read_now(), "FA;  first\n\nID;  last\n");
}

TEST(LogOutput, NeverWaitsForAFullStreamAndSaysHowManyLinesItDropped) {
  Pipe pipe(true);
  LogOutput log(pipe.fds[1], 2048);
  constexpr int lines = 3000;
  // Nobody reads meanwhile; a log that waited for the stream would hang.
  for (int i = 0; i < lines; ++i) log.line("line " + std::to_string(i));
  EXPECT_TRUE(log.waiting());
  EXPECT_GT(log.dropped(), 0u);

  // Reading again lets the queue out, then the report.
  std::string text;
  for (int round = 0; round < 1000 && (log.waiting() || log.dropped() > 0); ++round) {
    text += pipe.read_now();
    log.write_ready();
  }
  text += pipe.read_now();
  ASSERT_FALSE(log.waiting());
  log.line("after");
  text += pipe.read_now();

  // Kept lines in order, one report where the rest were lost, then what
  // came after.
  int next = 0;
  unsigned long dropped = 0;
  int reports = 0;
  const std::vector<std::string> seen = lines_of(text);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "after");
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    const std::string& line = seen[i];
    if (line.rfind(report, 0) == 0) {
      ++reports;
      dropped += std::strtoul(line.c_str() + report.size(), nullptr, 10);
      EXPECT_EQ(line, report + std::to_string(dropped) + " line(s) dropped");
      EXPECT_EQ(i + 2, seen.size()) << "the report comes where the lines were lost";
      continue;
    }
    EXPECT_EQ(line, "line " + std::to_string(next)) << "kept lines keep their order";
    ++next;
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(static_cast<unsigned long>(next) + dropped, static_cast<unsigned long>(lines));
}

TEST(LogOutput, TextBeyondTheLimitIsKeptAfterTheReport) {
  Pipe pipe;
  LogOutput log(pipe.fds[1], 16);
  const std::string state = "-- state at exit --\n" + std::string(100, 'x') + "\n";
  log.line("a line too long for the queue");
  EXPECT_EQ(log.dropped(), 1u);
  log.text_beyond_limit(state);
  EXPECT_EQ(pipe.read_now(), report + "1 line(s) dropped\n" + state);
}

TEST(LogOutput, TakesNothingMoreOnceItsReaderHasGone) {
  Pipe pipe;
  pipe.close_reader();
  // The radio ignores SIGPIPE; so does this test, while it writes.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &before);
  LogOutput log(pipe.fds[1]);
  log.line("FA;  nobody reads this");
  EXPECT_FALSE(log.waiting());
  log.text_beyond_limit("state\n");
  EXPECT_FALSE(log.waiting());
  log.finish(-1, -1);
  ::sigaction(SIGPIPE, &before, nullptr);
}

TEST(LogOutput, FinishWritesTheRestForAReaderThatReads) {
  Pipe pipe;
  LogOutput log(pipe.fds[1], 64);
  const std::string state(200'000, 's');
  log.text_beyond_limit(state);
  ASSERT_TRUE(log.waiting());
  std::string text;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe.fds[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  });
  // Without limit: it ends only once all is written.
  log.finish(-1, -1);
  EXPECT_FALSE(log.waiting());
  ::close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_EQ(text, state);
}

TEST(LogOutput, FinishGivesUpOnAFullStream) {
  // After its patience is spent, or at once when the stop descriptor is
  // readable however long its patience.
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stop descriptor readable" : "patience spent");
    Pipe pipe(true);
    Pipe stop;
    if (stopped) {
      ASSERT_EQ(::write(stop.fds[1], "", 1), 1);
    }
    LogOutput log(pipe.fds[1], 64);
    log.text_beyond_limit(std::string(100'000, 's'));
    log.finish(stop.fds[0], stopped ? -1 : 50);
    EXPECT_TRUE(log.waiting());
  }
}

}  // namespace
}  // namespace zorvik::radio
