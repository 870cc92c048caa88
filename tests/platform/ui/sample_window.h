/*
 * Defines a test form with a label, an edit box, and a frame holding two buttons and a check box;
 * its event handlers write into a Log that the tests own. Window-wide events are bound once in the
 * constructor, while Created and the control events are bound in Layout, which counts its runs in
 * showing_. The OK binding carries that count as user data, so last_click_user_data tells which
 * showing a click came from. Every handler skips logging when log_ is null, as it is with the
 * default constructor, which also binds no window events.
 */
#pragma once
// A window built the way program windows are, recording what happens to it.

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace sample {

// Shared with the tests; survives the window object.
struct Log {
  // lines keeps the logged events in the order they occur; the int fields are counters the tests
  // compare.
  std::vector<std::string> lines;
  int layouts = 0;
  int created = 0;
  int destroying = 0;
  int first_activations = 0;
  int clicks = 0;
  int last_click_user_data = -1;
  int window_focus = 0;
  void Add(std::string s) { lines.push_back(std::move(s)); }
};

class SampleWindow : public plat::Generated<SampleWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::SampleWindow";
  static constexpr bool kIdentityEquals = true;

  SampleWindow() = default;
  explicit SampleWindow(Log* log) : log_(log) {
    // Bound for the object's whole life.
    Destroying.BindMethod<&SampleWindow::OnDestroying>(this, target_.get());
    FirstActivation.BindMethod<&SampleWindow::OnFirstActivation>(this, target_.get());
    GotFocus.BindMethod<&SampleWindow::OnWindowFocus>(this, target_.get());
  }

  int DesignWidth() const override { return 400; }
  int DesignHeight() const override { return 240; }

  void Layout() override {
    ++showing_;
    if (log_ != nullptr) {
      ++log_->layouts;
      log_->Add("layout");
    }
    // Created is bound here rather than in the constructor, so it is bound again on every Layout
    // run.
    Created.BindMethod<&SampleWindow::OnCreated>(this, target_.get());
    Place(name_label_, 10, 10, 100, 24);
    Place(name_edit_, 120, 10, 200, 24);
    Place(frame_, 10, 50, 380, 120);
    // The last argument places ok_, close_ and remember_ inside frame_, so their coordinates are
    // given within the frame.
    Place(ok_, 10, 10, 80, 28, &frame_);
    Place(close_, 100, 10, 80, 28, &frame_);
    Place(remember_, 10, 50, 160, 24, &frame_);
    // The user data tells the showings apart: a Layout binding is made anew each time.
    ok_.Clicked.Bind(&SampleWindow::OnOkThunk, target_.get(), showing_);
    close_.Clicked.BindMethod<&SampleWindow::OnClose>(this, target_.get());
    name_edit_.LostFocus.BindMethod<&SampleWindow::OnLostFocus>(this, target_.get());
  }

  plat::ui::Label name_label_;
  plat::ui::EditBox name_edit_;
  plat::ui::Frame frame_;
  plat::ui::PushButton ok_;
  plat::ui::PushButton close_;
  plat::ui::CheckBox remember_;

 private:
  // Bound through Bind with showing_ as user_data, it reaches the window by casting the target,
  // then records the click and which showing it came from.
  static int32_t OnOkThunk(plat::Object* target, plat::Object*, int32_t user_data) {
    auto* self = static_cast<SampleWindow*>(target);
    if (self->log_ != nullptr) {
      ++self->log_->clicks;
      self->log_->last_click_user_data = user_data;
    }
    return 0;
  }
  int32_t OnCreated(plat::Object*) {
    if (log_ != nullptr) {
      ++log_->created;
      log_->Add("created");
    }
    return 0;
  }
  int32_t OnDestroying(plat::Object*) {
    if (log_ != nullptr) {
      ++log_->destroying;
      // Children still have their native windows here.
      log_->Add(name_edit_.HasNative() ? "destroying with children" : "destroying without children");
    }
    return 0;
  }
  int32_t OnFirstActivation(plat::Object*) {
    if (log_ != nullptr) ++log_->first_activations;
    return 0;
  }
  int32_t OnWindowFocus(plat::Object*) {
    if (log_ != nullptr) ++log_->window_focus;
    return 0;
  }
  int32_t OnClose(plat::Object*) {
    Close();
    return 0;
  }
  int32_t OnLostFocus(plat::Object*) {
    if (log_ != nullptr) log_->Add("lost focus");
    return 0;
  }

  Log* log_ = nullptr;
  // showing_ counts Layout runs and is never reset, so the OK button's user data is 1 on the first
  // showing, 2 on the second, and so on.
  int showing_ = 0;

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace sample
