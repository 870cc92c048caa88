// A writer of the login settings in a process of its own, for the settings tests:
//   settings_writer [--lock-wait MS] [--file-size-limit BYTES] FILE USERID PASSWORD STATUS [SEALED]
// Opens SEALED first when given and prints "opened <clear text>", then writes the
// three values of a remembered login into FILE as the login window does, sealing
// PASSWORD under the key that BRENVO_KEY_FILE names, and prints "written <result>".
// Prints "waiting" when it finds another writer holding the settings lock. It waits
// MS for a lock another process holds (else the client's wait), and runs under a
// file-size limit of BYTES when given; SIGXFSZ is ignored as the client ignores it.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/settings.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  while (args.size() >= 2 && (args[0] == "--lock-wait" || args[0] == "--file-size-limit")) {
    const unsigned long long n = std::strtoull(args[1].c_str(), nullptr, 10);
    if (args[0] == "--lock-wait") {
      settings::SetLockWaitForTests(std::chrono::milliseconds(n));
    } else {
      const rlimit limit{n, n};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 4 && args.size() != 5) {
    std::fputs(
        "usage: settings_writer [--lock-wait MS] [--file-size-limit BYTES] FILE USERID PASSWORD STATUS [SEALED]\n",
        stderr);
    return 2;
  }
  settings::IgnoreFileSizeSignal();
  settings::SetWriteHooksForTests({.waiting =
                                       [] {
                                         std::puts("waiting");
                                         std::fflush(stdout);
                                       },
                                   .holding = {},
                                   .temporary_write_error = {}});
  if (args.size() == 5) std::printf("opened %s\n", settings::OpenPassword(args[4]).c_str());
  const int written = settings::WriteValues(
      args[0], "conf", {{"userid", args[1]}, {"password", settings::SealPassword(args[2])}, {"status", args[3]}});
  std::printf("written %d\n", written);
  return 0;
}
