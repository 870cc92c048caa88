#pragma once
// A private X server (Xvfb) on a display number it picks itself (-displayfd),
// stopped when the object goes or when the test process dies.

#include <sys/types.h>

#include <string>

namespace brenvo::test {

class Xvfb {
 public:
  // Starts the server with one screen of width x height at 24 bits and 96 dpi
  // and waits (20 s at most) until it listens; display() is empty when it
  // could not start.
  Xvfb(int width, int height);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":<number>", or empty.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace brenvo::test
