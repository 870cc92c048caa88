// A worker filling a shown report list the way loaders do (an empty row, then
// every cell), while the UI thread keeps its event loop running.

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>

#include <atomic>
#include <string>
#include <thread>

#include "platform/ui/lists.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"

namespace {

// A form holding only the report list, placed over the whole 700 × 400 design area. The benchmark
// fills the list from a worker thread and reads it from the UI thread.
class ListWindow : public plat::Generated<ListWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "bench::ListWindow";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 700; }
  int DesignHeight() const override { return 400; }
  void Layout() override {
    list.SetColumnText(
        "0\n-1\n0\n50\nid\n0\n-1\n0\n120\n姓名\n0\n-1\n0\n100\n手机号\n0\n-1\n0\n80\n密码\n0\n-1\n0\n100\n类型\n0\n-"
        "1\n0\n160\n"
        "创建时间");
    list.SetGridLines(true);
    list.SetFullRowSelect(true);
    Place(list, 0, 0, 700, 400);
  }
  plat::ui::ReportList list;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

// Each iteration builds and shows a new window. A worker thread adds `rows` rows with six cells
// each while this thread keeps events moving, until the list holds every row.
void BM_WorkerFillsReportList(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ListWindow w;
    // The window is shown modeless, so the loop below, not a modal loop, is what processes its
    // events.
    w.CreateModeless();
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int r = 0; r < rows; ++r) {
        // The row is added with empty text, and its returned index addresses all six cells.
        const int row = w.list.rg_TianJiaHang("");
        for (int c = 0; c < 6; ++c) w.list.rg_ZhiDanYuanGeWenBen(row, c, "cell " + std::to_string(r));
      }
      done = true;
    });
    auto* view = static_cast<QAbstractItemView*>(plat::ui::detail::Access::Native(w.list));
    // Both conditions must hold. `done` says only that the worker has returned; the row count says
    // that the view's model holds every row.
    while (!done.load() || view->model()->rowCount() != rows) {
      // Each pass serves the UI calls waiting for this thread, then processes Qt events for at
      // most 5 ms.
      plat::ui::ServePendingUiCalls();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    worker.join();
    benchmark::DoNotOptimize(w.list.rg_QuHangShu());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_WorkerFillsReportList)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used only when none is set, so the bench runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  plat::ui::InitUi();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
