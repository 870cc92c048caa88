/*
 * Holds the single link in an atomic, so any thread can read it. The main window and the page fit
 * are derived from that link. Each helper returns null, or does nothing, while no link is set.
 */
#include "shell/main_window_link.h"

#include <atomic>

#include "platform/ui/window.h"

namespace brenvo {

namespace {
std::atomic<MainWindowLink*> g_link{nullptr};
}  // namespace

void SetMainWindowLink(MainWindowLink* link) { g_link.store(link); }
MainWindowLink* GetMainWindowLink() { return g_link.load(); }

plat::ui::Form* MainWindowForm() {
  MainWindowLink* link = GetMainWindowLink();
  return link != nullptr ? link->MainWindow() : nullptr;
}

void FitPageToContentFrame(plat::ui::Page& page) {
  MainWindowLink* link = GetMainWindowLink();
  plat::ui::Control* frame = link != nullptr ? link->ContentFrame() : nullptr;
  if (frame == nullptr) return;
  const int width = frame->PixelWidth();
  const int height = frame->PixelHeight();
  if (width <= 0 || height <= 0) return;
  // Example: an 800 by 600 frame gives the page the rectangle 0, 0, 797, 599.
  page.FitPixelRect(0, 0, width - 3, height - 1);
}

}  // namespace brenvo
