#pragma once
// Tests of the whole program on a real X display: an Xvfb of the test's own,
// Qt's xcb platform, the in-process stand-in server behind the recording relay
// (relay_fixture.h), and a user (user.h) who drives the windows only with
// input the X server delivers.
//
//   class StaffOnScreen : public brenvo::test::DisplayTest {};
//   TEST_F(StaffOnScreen, NewGroupShowsInTheTree) {
//     auto& main = LogInByHand();
//     auto& page = main.rg_RenYuanGuanLiYeMian;
//     RunAsUser([&](User& u) {
//       ASSERT_TRUE(u.Click(page.rg_XinZengFenZuAnNiu));
//       ASSERT_TRUE(u.WaitForActive(page.rg_XinZengFenLeiChuangKou));
//       ...
//     });
//   }
//
// Set BRENVO_DISPLAY_SHOTS to a folder to keep a picture of the screen of each
// failing test there (and of each Shot() call).

#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "tests/support/display/user.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {

class DisplayTest : public RelayTest {
 protected:
  // Starts the X server and the application on it before the program fixture.
  void SetUp() override;
  void TearDown() override;

  // The display every test of the process uses (empty when Xvfb did not start).
  static const std::string& DisplayName();

  // Runs script as the user, on a thread of its own, while this thread runs
  // the program until the script has ended. A window the script leaves open
  // in a modal loop (after a failed step) is closed then, so the program's
  // loops end.
  void RunAsUser(const std::function<void(User&)>& script);

  // The whole program started and logged in by typing into its login window
  // and clicking "登 录": the main window is active, on the staff page, with its
  // tree loaded.
  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& LogInByHand(const std::string& phone = kDemoPhone,
                                                                      const std::string& password = kDemoPassword);

  // A picture of the screen, named after the test and tag, when
  // BRENVO_DISPLAY_SHOTS names a folder.
  void Shot(User& user, const std::string& tag);

 private:
  std::filesystem::path started_in_;  // the folder the process was started in
};

}  // namespace brenvo::test
