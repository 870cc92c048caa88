#pragma once
// The chain of bases of a start-up class. A program's start-up class derives
// from WindowProgram; a shared library's from LibraryStartup. Neither adds
// behaviour: they only name themselves in the chain, so IsKindOf can tell a
// start-up object from any other.

#include "platform/object/object.h"

namespace plat {

class Application : public PlatformClass<Application, Object> {
 public:
  static constexpr const char kClassName[] = "plat::Application";
};

class Program : public PlatformClass<Program, Application> {
 public:
  static constexpr const char kClassName[] = "plat::Program";
};

class WindowProgram : public PlatformClass<WindowProgram, Program> {
 public:
  static constexpr const char kClassName[] = "plat::WindowProgram";
};

class LibraryStartup : public PlatformClass<LibraryStartup, Program> {
 public:
  static constexpr const char kClassName[] = "plat::Library";
};

}  // namespace plat
