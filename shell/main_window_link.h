#pragma once
// What windows below the main window need of it. The start-up layer, which owns
// the main window, fills this in at start-up; pages and dialogs reach the main
// window only through it, never through the start-up or main-window headers.

#include <string>

namespace plat::ui {
class Form;
class Control;
class Page;
}  // namespace plat::ui

namespace brenvo {

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  // The main window's caption (empty before it exists).
  virtual std::string Caption() const = 0;
  // The frame the pages are shown in; null before start-up.
  virtual plat::ui::Control* ContentFrame() = 0;
  // The main window itself: the owner of pop-up menus and file dialogs a page
  // opens; null before start-up.
  virtual plat::ui::Form* MainWindow() = 0;
};

// Set by the start-up object while it lives; null otherwise.
void SetMainWindowLink(MainWindowLink* link);
MainWindowLink* GetMainWindowLink();
// The main window through the link: the owner of a page's boxes, menus and file
// dialogs; null before start-up.
plat::ui::Form* MainWindowForm();

// A page shown in the main window's content frame takes the frame's top-left
// corner, its width less 3 and its height less 1 pixels (nothing happens while
// the frame has no native window). The frame is narrower than the pages'
// design width: the page keeps its controls inside by the rule of
// plat::ui::Page::FitPixelRect.
void FitPageToContentFrame(plat::ui::Page& page);

}  // namespace brenvo
