#include <QApplication>
#include <QLabel>

#include "platform/ui/ui_thread.h"
#include "shell/globals.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  plat::ui::SetUiThread();
  QLabel login(QString::fromStdString(rg_RuanJianMingCheng.Get()) + " - 登 录");
  login.setWindowTitle(QString::fromStdString(rg_RuanJianMingCheng.Get()) + " - 登 录");
  login.resize(420, 300);
  login.show();
  int rc = app.exec();
  plat::ui::ShutDownUiCalls();
  return rc;
}
