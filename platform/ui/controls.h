#pragma once
// Control kinds. Each is placed by a window's Layout (LayoutContainer::Place);
// properties set before placing are stored and applied at creation, the same
// set later are applied at once (texts and check states follow the text rule).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace plat::ui {

class Label : public PlatformClass<Label, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Label";
  enum Align { kLeft = 0, kCentre = 1, kRight = 2 };
  void SetAlignment(int align);  // vertically centred in every case

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;

 private:
  int align_ = kLeft;
};

class PushButton : public PlatformClass<PushButton, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::PushButton";
  SimpleEvent Clicked;

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;
};

class EditBox : public PlatformClass<EditBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::EditBox";

  SimpleEvent ContentChanged;  // typing or code changed the text
  SimpleEvent LostFocus;
  // (character code point) raised for every typed printable character, those
  // an input method commits included; a nonzero result refuses the character.
  Event<int32_t, int32_t> CharInput;

  // Digits-and-"-" mode: typed characters and text an input method commits
  // keep only the digits 0 to 9 and "-"; a refused character beeps
  // (RefusalBeep) and is not inserted. Editing keys pass. Pasted or dropped
  // text goes in as it is unless filter_pasted, which holds it to the same
  // rule (single-line boxes; the refused characters are left out, with one
  // beep). Text set by code is never filtered.
  void SetDigitsAndDash(bool on, bool filter_pasted = false);

  void SetPasswordMode(bool on);  // masked with "*" (single-line boxes)
  void SetReadOnly(bool on);
  void SetMaxLength(int characters);  // 0: no limit
  // Shown while the box is empty and does not have the focus.
  void SetCueText(std::string_view cue);
  // Multi-line box, Enter starting a new line; its text uses "\r\n" line
  // breaks. It has a vertical scroll bar unless scroll_bar is false (it
  // still scrolls with the caret as the text grows). Takes effect at the next
  // creation.
  void SetMultiLine(bool on, bool scroll_bar = true);
  enum Align { kLeft = 0, kCentre = 1, kRight = 2 };
  void SetAlignment(int align);  // of the text, in single- and multi-line boxes
  // Fills the box with the system's button-face colour instead of the usual
  // input background (SetBackColor is the way to any other colour).
  void SetFaceBackground(bool on);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;
  void AfterNativeCreated() override;
  bool OnNativeEvent(QEvent* event) override;

 private:
  void ShowCue(QWidget* w, bool focused) const;

  bool password_ = false;
  bool read_only_ = false;
  int max_length_ = 0;
  std::string cue_;
  bool multi_line_ = false;
  bool scroll_bar_ = true;
  int align_ = kLeft;
  bool face_ = false;
  bool face_shown_ = false;  // the native box has the face colour
  bool digits_ = false;
  bool filter_pasted_ = false;
};

class CheckBox : public PlatformClass<CheckBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::CheckBox";
  SimpleEvent Clicked;
  // Text rule: stored without a native window, the native state with one.
  void SetChecked(bool checked);
  bool Checked() const;

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;

 private:
  bool checked_ = false;
};

// Image sources: a file path or the bytes of a PNG/JPEG/BMP picture.
struct Image {
  std::string path;
  std::string bytes;
  bool empty() const { return path.empty() && bytes.empty(); }
};

class PictureBox : public PlatformClass<PictureBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::PictureBox";
  enum Mode { kNormal = 0, kStretch = 1, kFitCentred = 2 };
  void SetImage(Image image);
  void SetMode(int mode);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  Image image_;
  int mode_ = kNormal;
};

// A rectangle filled with a colour (button face by default) and outlined by a
// one-pixel line: 0 none, 1 solid (default, black), 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot. Other controls may be placed inside it.
class ShapeBox : public PlatformClass<ShapeBox, Container> {
 public:
  static constexpr const char kClassName[] = "plat::ui::ShapeBox";
  void SetFillColor(Color c);
  void SetLineStyle(int style);
  void SetLineColor(Color c);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  bool has_fill_ = false;
  Color fill_;
  int line_style_ = 1;
  Color line_{};
};

// An owner-drawn button: caption, tooltip, three images (normal; hot or
// pressed; disabled), style 1 with raised edges, and colours for the normal,
// hot and focused states. While SystemColors is on (the default) the system's
// button colours are used instead of the six colours.
class SuperButton : public PlatformClass<SuperButton, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::SuperButton";
  SimpleEvent Clicked;

  struct Colors {
    Color text_normal, back_normal;
    Color text_hot, back_hot;
    Color text_focused, back_focused;
  };
  void SetColors(const Colors& colors);  // also turns SystemColors off
  void SetSystemColors(bool on);
  void SetImages(Image normal, Image hot, Image disabled);
  void SetStyle(int style);

  // Read by the painting code.
  const Colors& colors() const { return colors_; }
  bool system_colors() const { return system_colors_; }
  int style() const { return style_; }
  const Image& image(int i) const { return images_[i]; }

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;
  void ApplyNative(QWidget* w) override;

 private:
  Colors colors_{};
  bool system_colors_ = true;
  int style_ = 1;
  Image images_[3];
};

// A text in link colours (another colour while the mouse is over it);
// clicking raises Clicked. It opens nothing by itself.
class HyperlinkLabel : public PlatformClass<HyperlinkLabel, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::HyperlinkLabel";
  SimpleEvent Clicked;
  void SetLinkColors(Color normal, Color hover);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;

 private:
  Color normal_ = Rgb(0, 0, 255);
  Color hover_ = Rgb(255, 0, 0);
};

// A titled frame around other controls placed inside it.
class GroupBox : public PlatformClass<GroupBox, Container> {
 public:
  static constexpr const char kClassName[] = "plat::ui::GroupBox";

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;
};

}  // namespace plat::ui
