#pragma once
// The default device, /dev/ttyS0, is the system console on the machines
// these tests run on: a test that needs a run to reach the default device,
// or to show that it does not, runs zorvik in a mount namespace of its own in
// which a file stands in for it, so that no run can reach the real one.

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace zorvik::test_support {

// Runs zorvik with `args` and `environment` in a mount namespace of its own
// in which a fresh empty file stands in for /dev/ttyS0, with the variables
// in `unset` taken out of its environment. `device` gets what the run wrote
// there. Sets `skipped` where no such namespace can be made (not root, no
// unshare); the test then skips.
ChildResult zorvik_with_a_file_for_ttys0(
    const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& unset, std::string& device, bool& skipped);

}  // namespace zorvik::test_support
