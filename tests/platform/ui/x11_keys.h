#pragma once
// Key events shaped as the xcb platform delivers them on X11 (key code, keysym
// and text as X11 gives them), next to the offscreen platform's QTest clicks,
// which carry other texts for some keys (Delete has none there, U+007F on X11).

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace x11_keys {

struct X11Key {
  Qt::Key key;
  quint32 scan_code;  // X11 key code of a pc105 keyboard
  quint32 keysym;
  QString text;
};

inline X11Key Delete() { return {Qt::Key_Delete, 119, 0xffff, QString(QChar(0x7f))}; }
inline X11Key BackSpace() { return {Qt::Key_Backspace, 22, 0xff08, QStringLiteral("\b")}; }
inline X11Key Home() { return {Qt::Key_Home, 110, 0xff50, QString()}; }
inline X11Key End() { return {Qt::Key_End, 115, 0xff57, QString()}; }
inline X11Key Left() { return {Qt::Key_Left, 113, 0xff51, QString()}; }
// A character key of the main block ('0' to '9', 'a' to 'z', '-', ' ').
inline X11Key Character(char ch) {
  static constexpr quint32 kDigitCodes[] = {19, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  X11Key k{Qt::Key_unknown, 0, static_cast<quint32>(ch), QString(QChar(ch))};
  if (ch >= '0' && ch <= '9') {
    k.key = static_cast<Qt::Key>(Qt::Key_0 + (ch - '0'));
    k.scan_code = kDigitCodes[ch - '0'];
  } else if (ch >= 'a' && ch <= 'z') {
    k.key = static_cast<Qt::Key>(Qt::Key_A + (ch - 'a'));
    k.scan_code = 38;  // the code does not matter to the widgets
  } else if (ch == '-') {
    k.key = Qt::Key_Minus, k.scan_code = 20;
  } else if (ch == ' ') {
    k.key = Qt::Key_Space, k.scan_code = 65;
  }
  return k;
}

// Press and release, delivered to w as the platform would deliver them.
inline void Send(QWidget* w, const X11Key& k) {
  QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.scan_code, k.keysym, 0, k.text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, k.scan_code, k.keysym, 0, k.text);
  QApplication::sendEvent(w, &release);
}

inline void TypeKeys(QWidget* w, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) Send(w, Character(*p));
}

// The text an input method commits (a finished composition).
inline void Commit(QWidget* w, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(w, &e);
}

}  // namespace x11_keys
