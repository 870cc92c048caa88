#pragma once
// Start-up of the window layer: call once on the UI thread right after the
// QApplication exists, before any window is created. Window objects must be
// destroyed before the QApplication is.

namespace plat::ui {

// Marks the UI thread, reads the DPI factor from the primary screen's logical
// DPI, sets the default font (9 points, with a CJK face as fallback), loads
// Qt's own Chinese texts (qtbase_zh_CN from Qt's translations folder) and lets
// only the main window end the event loop.
void InitUi();

// The default font's pixel height: trunc(logical dpi * 9 / 72).
int DefaultFontPixelHeight();

}  // namespace plat::ui
