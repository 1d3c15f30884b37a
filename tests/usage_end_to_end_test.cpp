// The built program asked for help or its version: it answers on standard
// output and exits without opening any port. Every COM port is mapped to one
// regular file watched with inotify, so an open of it would be seen.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"

namespace zorvik::test_support {
namespace {

class WatchedFile {
 public:
  WatchedFile() {
    char name[] = "/tmp/zorvik-usage-port-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path_ = name;
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0 || inotify_add_watch(inotify_, path_.c_str(), IN_OPEN | IN_MODIFY) < 0) {
      std::abort();
    }
  }
  ~WatchedFile() {
    close(inotify_);
    unlink(path_.c_str());
  }
  WatchedFile(const WatchedFile&) = delete;
  WatchedFile& operator=(const WatchedFile&) = delete;

  const std::string& path() const { return path_; }

  // Whether anything opened the file since the last call.
  bool opened() {
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->mask & IN_OPEN) any = true;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return any;
  }

  std::string contents() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
  int inotify_ = -1;
};

TEST(UsageEndToEnd, HelpAndVersionAnswerAloneAndOpenNoPort) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_start;  // standard output starts with this
    bool port_opened;
    std::string port_contents;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: zorvik [port [command [param1 [param2 [param3]]]]]\n", false, "", ""},
      {{"-h"}, 0, "Usage: zorvik [port [command [param1 [param2 [param3]]]]]\n", false, "", ""},
      {{"--version"}, 0, "ZORVIK 1.1c\n", false, "", ""},
      // With other words they are numbers: "--help" is 0, here command 0.
      {{"1", "--help"},
       0,
       "Command sent to radio = ;;",
       true,
       ";;",
       "zorvik: warning: \"--help\" read as 0; \"--help\" ignored\n"},
      {{"2", "-h"},
       0,
       "Command sent to radio = ;;",
       true,
       ";;",
       "zorvik: warning: \"-h\" read as 0; \"-h\" ignored\n"},
  };
  for (const auto& c : cases) {
    WatchedFile port;
    ChildOptions options;
    options.args = c.args;
    for (int n = 1; n <= 9; ++n) {
      options.environment.emplace_back("ZORVIK_COM" + std::to_string(n), port.path());
    }
    // Replies that would answer the prompts, should the program ask.
    options.input = "1 5 7050\n";
    const ChildResult result = run_child(zorvik_binary(), options);
    const std::string context = c.args[0] + " (" + std::to_string(c.args.size()) + " words)";
    EXPECT_EQ(result.exit_status, c.status) << context;
    EXPECT_EQ(result.out.rfind(c.out_start, 0), 0u) << context << ": " << result.out;
    EXPECT_EQ(result.err, c.err) << context;
    EXPECT_EQ(port.opened(), c.port_opened) << context;
    EXPECT_EQ(port.contents(), c.port_contents) << context;
  }
}

TEST(UsageEndToEnd, VersionIsOneLineAndHelpEndsItsLastLine) {
  ChildOptions options;
  options.args = {"--version"};
  EXPECT_EQ(run_child(zorvik_binary(), options).out, "ZORVIK 1.1c\n");
  options.args = {"--help"};
  const ChildResult help = run_child(zorvik_binary(), options);
  ASSERT_FALSE(help.out.empty());
  EXPECT_EQ(help.out.back(), '\n');
  EXPECT_NE(help.out.find("zorvik(1)"), std::string::npos);
}

}  // namespace
}  // namespace zorvik::test_support
