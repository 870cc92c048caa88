#include <QApplication>

#include "app/startup.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "resources/images.h"
#include "shell/api/transport.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
  // Before any thread exists: the signal's action is the process's.
  settings::IgnoreFileSizeSignal();
  // The HTTP library is set up before any thread exists and released last.
  api::StartTransport();
  int result = 0;
  {
    QApplication app(argc, argv);
    plat::ui::InitUi();  // marks the UI thread, DPI factor, default font
    brenvo_init_resources();
    if (const char* icon = brenvo_image_path(504)) plat::ui::SetProgramIcon(icon);
    // Releases the start-up object, and with it every window and worker pool,
    // before the application goes.
    result = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_YunXingChengXu();
    plat::ui::ShutDownUiCalls();
  }
  api::StopTransport();
  return result;
}
