/*
 * Runs zorvik in a private mount namespace where an empty scratch file is bind-mounted over
 * /dev/ttyS0. unshare starts a shell, which mounts and checks the file and then becomes env, which
 * drops the unwanted variables and becomes zorvik. The exit status therefore comes from whichever
 * step ended last, and is sorted out after the run.
 */
#include "default_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_files.h"

namespace zorvik::test_support {

ChildResult zorvik_with_a_file_for_ttys0(
    const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const std::vector<std::string>& unset, std::string& device, bool& skipped) {
  // Set first so that each early return reports a skip; only a run that got past the mount clears
  // it.
  skipped = true;
  if (getuid() != 0 || access("/usr/bin/unshare", X_OK) != 0 || access("/dev/ttyS0", F_OK) != 0) {
    return {};
  }
  ScratchDirectory scratch;
  const std::string stand_in = scratch.path() + "/ttyS0";
  write_file(stand_in, "");
  // Nothing runs unless the file is in place: a failed mount ends the
  // script before zorvik starts.
  const std::string script =
      "mount --bind \"$1\" /dev/ttyS0 || exit 77\n"
      "[ -f /dev/ttyS0 ] && ! [ -c /dev/ttyS0 ] || exit 78\n"
      "shift\n"
      "exec \"$@\"\n";
  ChildOptions options;
  options.args = {"--mount", "--propagation", "private",     "/bin/sh", "-c", script,
                  "sh",      stand_in,        "/usr/bin/env"};
  for (const auto& name : unset) options.args.insert(options.args.end(), {"-u", name});
  options.args.push_back(zorvik_binary());
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.environment = environment;
  const ChildResult result = run_child("/usr/bin/unshare", options);
  EXPECT_NE(result.exit_status, 78) << "/dev/ttyS0 is not the stand-in file";
  // 77 is the script's failed mount. Status 1 alone is ambiguous, because zorvik uses it too, so
  // unshare's own failure is told by its name in the errors and an empty output.
  if (result.exit_status == 77 || (result.exit_status == 1 && result.out.empty() &&
                                   result.err.find("unshare:") != std::string::npos)) {
    return result;
  }
  skipped = false;
  device = file_contents(stand_in);
  return result;
}

}  // namespace zorvik::test_support
