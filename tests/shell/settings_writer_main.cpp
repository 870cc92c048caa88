// A writer of the login settings in a process of its own, for the settings tests:
//   settings_writer FILE USERID PASSWORD STATUS [SEALED]
// Opens SEALED first when given and prints "opened <clear text>", then writes the
// three values of a remembered login into FILE as the login window does, sealing
// PASSWORD under the key that BRENVO_KEY_FILE names, and prints "written <result>".
// Prints "waiting" when it finds another writer holding the settings lock.

#include <cstdio>

#include "shell/settings.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fputs("usage: settings_writer FILE USERID PASSWORD STATUS [SEALED]\n", stderr);
    return 2;
  }
  settings::SetWriteHooksForTests({[] {
                                     std::puts("waiting");
                                     std::fflush(stdout);
                                   },
                                   {}});
  if (argc == 6) std::printf("opened %s\n", settings::OpenPassword(argv[5]).c_str());
  const int written = settings::WriteValues(
      argv[1], "conf", {{"userid", argv[2]}, {"password", settings::SealPassword(argv[3])}, {"status", argv[4]}});
  std::printf("written %d\n", written);
  return 0;
}
