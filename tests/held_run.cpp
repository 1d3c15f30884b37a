/*
 * Prepares launch options that hold the child's standard input open, then constructs the
 * RunningChild member from them.
 */
#include "held_run.h"

namespace zorvik::test_support {

namespace {

ChildOptions held(const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& environment) {
  ChildOptions options;
  options.args = args;
  options.environment = environment;
  // Otherwise a prompt could meet the end of input before finish() supplies the replies.
  options.keep_input_open = true;
  return options;
}

}  // namespace

HeldRun::HeldRun(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment)
    : run_(program, held(args, environment)) {}

}  // namespace zorvik::test_support
