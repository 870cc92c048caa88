#include "shell/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"

namespace fs = std::filesystem;

namespace {

using brenvo::test::ReadLine;
using brenvo::test::SavedEnvironment;
using brenvo::test::Spawn;
using brenvo::test::WaitForExit;

// Long enough for a sanitizer build to start a process.
constexpr std::chrono::seconds kDeadline{30};

// A lock wait for writers that must give up, shorter than the client's to keep the
// tests short, and one for writers that must wait for this process.
constexpr char kShortLockWait[] = "200";
const std::string kLongLockWait = std::to_string(std::chrono::milliseconds(kDeadline).count());

// conf.dat after a login with 记住密码 unticked, with a section of another program's.
constexpr char kForgotten[] = "[conf]\r\nuserid=\r\npassword=\r\nstatus=0\r\n[other]\r\nx=y\r\n";

// A writer in a process of its own (tests/shell/settings_writer_main.cpp), found
// beside this program, so that a copy of the two runs anywhere (scripts/user-tests.sh).
brenvo::test::Child StartWriter(const std::vector<std::string>& args) {
  const fs::path writer = fs::read_symlink("/proc/self/exe").parent_path() / "settings_writer";
  return Spawn(writer.string(), args, /*capture_stderr=*/false);
}

std::string ReadAllOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What lies at a path, as far as a change to it would show: its kind and mode, owner,
// size, device numbers, times and, for a folder, how many entries it holds.
std::string Describe(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  std::ostringstream d;
  d << "mode " << std::oct << st.st_mode << std::dec << " uid " << st.st_uid << " size " << st.st_size << " rdev "
    << st.st_rdev << " mtime " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " ctime " << st.st_ctim.tv_sec
    << "." << st.st_ctim.tv_nsec;
  if (S_ISDIR(st.st_mode)) d << " entries " << std::distance(fs::directory_iterator(path), fs::directory_iterator());
  return d.str();
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRoot() { return ::geteuid() == 0; }

// conf.dat as the in-place rewrite may find it, and what forgetting gives: 1 when the
// file (or the file a link names) ends forgotten and private, 0 when whatever lies
// there is left as it was.
struct InPlace {
  const char* name;
  enum Kind { kFile, kLink, kLinkToAnotherUsersFile, kLinkToFifo, kLinkReplacedAfterTheRead, kNothing } kind;
  int result;
};

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brenvo-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "conf.dat").string();
    key_ = (dir_ / "keys" / "conf.key").string();
    setenv("BRENVO_KEY_FILE", key_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("BRENVO_KEY_FILE");
    fs::remove_all(dir_);
  }
  std::string Contents() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // userid, password (opened) and status of the file's login.
  std::vector<std::string> Login(const std::string& file) const {
    return {rg_DuPeiZhiXiang(file, "conf", "userid", "-"),
            settings::OpenPassword(rg_DuPeiZhiXiang(file, "conf", "password", "-")),
            rg_DuPeiZhiXiang(file, "conf", "status", "-")};
  }
  std::vector<std::string> Login() const { return Login(file_); }
  // conf.dat after a login with 记住密码 ticked, its password ("secret") sealed under
  // the test's key.
  static std::string Remembered(const std::string& sealed = settings::SealPassword("secret")) {
    return "[conf]\r\nuserid=13900000001\r\npassword=" + sealed + "\r\nstatus=1\r\n[other]\r\nx=y\r\n";
  }
  // What a login with 记住密码 unticked writes.
  static int Forget(const std::string& file) {
    return settings::WriteValues(file, "conf", {{"userid", ""}, {"password", ""}, {"status", "0"}});
  }
  // Sets c up in a fresh program folder and forgets there, where the folder refuses
  // new files (no_room 0) or where the temporary file's write fails with no_room.
  void ForgetInPlace(const InPlace& c, int no_room) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / "program";
    const std::string conf = (folder / "conf.dat").string();
    const std::string elsewhere = (dir_ / "elsewhere").string();
    fs::remove_all(folder);
    fs::remove(elsewhere);
    fs::remove(elsewhere + ".read");
    fs::create_directories(folder);
    const std::string remembered = Remembered();
    const std::string target = c.kind == InPlace::kFile ? conf : elsewhere;
    if (c.kind == InPlace::kLinkToFifo) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0) << std::strerror(errno);
    } else if (c.kind != InPlace::kNothing) {
      std::ofstream(target, std::ios::binary) << remembered;
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }
    if (c.kind == InPlace::kLinkToAnotherUsersFile) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0) << std::strerror(errno);
      fs::permissions(target,
                      fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    }
    if (c.kind != InPlace::kFile && c.kind != InPlace::kNothing) fs::create_symlink(elsewhere, conf);
    const std::string before = Describe(target);
    settings::SetWriteHooksForTests({.waiting = {},
                                     .holding =
                                         [&] {
                                           if (c.kind != InPlace::kLinkReplacedAfterTheRead) return;
                                           fs::rename(elsewhere, elsewhere + ".read");
                                           std::ofstream(elsewhere, std::ios::binary) << "[mine]\r\n";
                                         },
                                     .temporary_write_error = [no_room] { return no_room; }});
    if (no_room == 0) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const int result = Forget(conf);
    fs::permissions(folder, fs::perms::owner_all);
    settings::SetWriteHooksForTests({});

    EXPECT_EQ(result, c.result);
    if (c.result == 1) {
      EXPECT_EQ(ReadAllOf(target), kForgotten);
      EXPECT_EQ(Mode(target), 0600u);
    } else if (c.kind == InPlace::kLinkReplacedAfterTheRead) {
      EXPECT_EQ(ReadAllOf(elsewhere), "[mine]\r\n");
      EXPECT_EQ(ReadAllOf(elsewhere + ".read"), remembered);
    } else {
      EXPECT_EQ(Describe(target), before);
    }
    if (c.kind != InPlace::kFile && c.kind != InPlace::kNothing) {
      EXPECT_TRUE(fs::is_symlink(conf));
    }
    std::vector<std::string> names;  // nothing else is made, nor left
    if (c.kind != InPlace::kNothing) names.push_back("conf.dat");
    if (no_room != 0) names.push_back("conf.dat.lock");
    EXPECT_EQ(Names(folder), names);
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }

  fs::path dir_;
  std::string file_, key_;
};

TEST_F(SettingsFile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "0");
  rg_XiePeiZhiXiang(file_, "other", "status", "1");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "0");
  rg_XiePeiZhiXiang(file_, "conf", "userid", "138");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "0");
  // Empty names read nothing, not even the default.
  EXPECT_EQ(rg_DuPeiZhiXiang("", "conf", "userid", "d"), "");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "", "userid", "d"), "");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "", "d"), "");
}

TEST_F(SettingsFile, WritesCreateUpdateAndKeepOtherKeys) {
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "userid", "13800000000"), 1);
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "1"), 1);
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "other", "x", "y"), 1);
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "CONF", "UserId", ""), 1);  // names match without case
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "userid", "d"), "");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "1");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "other", "x", ""), "y");
  EXPECT_EQ(Contents(), "[conf]\r\nuserid=\r\nstatus=1\r\n[other]\r\nx=y\r\n");
  EXPECT_EQ(Mode(file_), 0600u);
}

TEST_F(SettingsFile, ReadsFilesWrittenElsewhere) {
  std::ofstream(file_) << "; comment\n[ conf ]\n  userid = 0138 \npassword=\"a b\"\nstatus=2\n";
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "userid", ""), "0138");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "password", ""), "a b");
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "2");
}

TEST_F(SettingsFile, ValueWithLineBreakIsRefused) {
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "userid", "1\n[evil]"), 0);
  EXPECT_FALSE(fs::exists(file_));
}

// The new text goes to a file of its own name, made afresh: whatever lies beside the
// settings file, a link to another file or a leftover with a wider mode, is never
// written through.
TEST_F(SettingsFile, WritingGoesThroughAFreshFileOfItsOwnName) {
  const std::string victim = (dir_ / "victim").string();
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, file_ + ".tmp");
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "1"), 1);
  EXPECT_EQ(ReadAllOf(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "1");

  fs::remove(file_ + ".tmp");
  std::ofstream(file_ + ".tmp") << "stale";
  fs::permissions(file_ + ".tmp",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "2"), 1);
  EXPECT_EQ(Mode(file_), 0600u);
  EXPECT_EQ(Contents(), "[conf]\r\nstatus=2\r\n");
  EXPECT_EQ(ReadAllOf(file_ + ".tmp"), "stale");
  // Nothing of the writes is left behind but the file and its lock file.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"conf.dat", "conf.dat.lock", "conf.dat.tmp", "victim"}));
  EXPECT_EQ(Mode(file_ + ".lock"), 0600u);
}

// The three values of a login go in as one change, in the order given.
TEST_F(SettingsFile, SeveralValuesAreWrittenAsOneChange) {
  std::ofstream(file_) << "[other]\r\nx=y\r\n[conf]\r\nstatus=0\r\n";
  EXPECT_EQ(settings::WriteValues(file_, "conf", {{"userid", "139"}, {"password", "p"}, {"status", "1"}}), 1);
  EXPECT_EQ(Contents(), "[other]\r\nx=y\r\n[conf]\r\nstatus=1\r\nuserid=139\r\npassword=p\r\n");
  // One bad value refuses the whole change.
  EXPECT_EQ(settings::WriteValues(file_, "conf", {{"userid", "1"}, {"password", "a\nb"}}), 0);
  EXPECT_EQ(settings::WriteValues(file_, "conf", {{"userid", "1"}, {"", "b"}}), 0);
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "userid", ""), "139");
}

// The key file is made readable by its owner alone without touching the process's
// umask, which every other thread shares.
TEST_F(SettingsFile, KeyAndFileArePrivateUnderAnOpenUmask) {
  const mode_t before = ::umask(0);
  EXPECT_FALSE(settings::SealPassword("secret").empty());
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "1"), 1);
  const mode_t during = ::umask(before);
  EXPECT_EQ(during, 0u);
  EXPECT_EQ(Mode(key_), 0600u);
  EXPECT_EQ(Mode(file_), 0600u);
}

// The key's folder is made private when it is made; a folder that was already there,
// which may be shared with other users, keeps its mode.
TEST_F(SettingsFile, KeyFolderIsPrivateOnlyWhenMadeForTheKey) {
  EXPECT_FALSE(settings::SealPassword("secret").empty());
  EXPECT_EQ(Mode((dir_ / "keys").string()), 0700u);

  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  setenv("BRENVO_KEY_FILE", (shared / "conf.key").c_str(), 1);
  const std::string sealed = settings::SealPassword("secret");
  EXPECT_EQ(settings::OpenPassword(sealed), "secret");
  EXPECT_EQ(Mode(shared.string()), 0755u);
  EXPECT_EQ(Mode((shared / "conf.key").string()), 0600u);
}

TEST_F(SettingsFile, PasswordIsSealedNeverClear) {
  const std::string secret = "pa&ss=word密码";
  std::string sealed = settings::SealPassword(secret);
  ASSERT_FALSE(sealed.empty());
  EXPECT_EQ(sealed.find("pa&ss"), std::string::npos);
  EXPECT_NE(settings::SealPassword(secret), sealed);  // fresh nonce every time
  EXPECT_EQ(settings::OpenPassword(sealed), secret);
  EXPECT_EQ(Mode(key_), 0600u);

  std::string tampered = sealed;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(settings::OpenPassword(tampered), "");
  EXPECT_EQ(settings::OpenPassword("enc:v1:!!"), "");
}

TEST_F(SettingsFile, ClearValueOfAnOlderFileIsStillRead) {
  EXPECT_EQ(settings::OpenPassword("oldclear"), "oldclear");
  EXPECT_EQ(settings::OpenPassword(""), "");
  EXPECT_EQ(settings::SealPassword(""), "");
}

TEST_F(SettingsFile, SealedPasswordNeedsTheUsersKey) {
  std::string sealed = settings::SealPassword("secret");
  fs::remove(key_);
  EXPECT_EQ(settings::OpenPassword(sealed), "");
}

// Two writers of one file take turns: the second, started while the first holds
// between its read and its rename, waits for the first and then writes its whole set
// over the first one's. Without the turn it would read the old file, and one of the
// two logins would be lost although both reported success.
TEST_F(SettingsFile, WritersInOneProcessTakeTurns) {
  const std::vector<std::pair<std::string, std::string>> first = {
      {"userid", "13900000001"}, {"password", settings::SealPassword("pw-first")}, {"status", "1"}};
  const std::vector<std::pair<std::string, std::string>> second = {
      {"userid", "13900000002"}, {"password", settings::SealPassword("pw-second")}, {"status", "1"}};
  const std::thread::id first_thread = std::this_thread::get_id();
  std::mutex m;
  std::condition_variable changed;
  bool second_waited = false, second_done = false;
  int second_result = -1;
  std::thread second_writer;
  auto second_waits = [&] {
    std::lock_guard lock(m);
    second_waited = true;
    changed.notify_all();
  };
  // The first writer, holding the file, starts the second and lets it run until it
  // waits or ends.
  auto first_holds = [&] {
    if (std::this_thread::get_id() != first_thread || second_writer.joinable()) return;
    second_writer = std::thread([&] {
      const int r = settings::WriteValues(file_, "conf", second);
      std::lock_guard lock(m);
      second_result = r;
      second_done = true;
      changed.notify_all();
    });
    std::unique_lock lock(m);
    changed.wait_for(lock, kDeadline, [&] { return second_waited || second_done; });
  };
  settings::SetWriteHooksForTests({.waiting = second_waits, .holding = first_holds, .temporary_write_error = {}});
  EXPECT_EQ(settings::WriteValues(file_, "conf", first), 1);
  if (second_writer.joinable()) second_writer.join();
  settings::SetWriteHooksForTests({});

  EXPECT_TRUE(second_waited) << "the second writer did not wait for the first";
  EXPECT_EQ(second_result, 1);
  EXPECT_EQ(Login(), (std::vector<std::string>{"13900000002", "pw-second", "1"}));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"conf.dat", "conf.dat.lock", "keys"}));
}

// The same across processes: a client started while this one holds the file waits
// for it (it prints "waiting" before it waits), then writes its own whole set.
TEST_F(SettingsFile, AWriterInAnotherProcessWaitsForTheLock) {
  const std::vector<std::pair<std::string, std::string>> mine = {
      {"userid", "13900000001"}, {"password", settings::SealPassword("pw-mine")}, {"status", "1"}};
  std::optional<brenvo::test::Child> other;
  std::string first_line;
  settings::SetWriteHooksForTests(
      {.waiting = {},
       .holding =
           [&] {
             if (other) return;
             other = StartWriter({"--lock-wait", kLongLockWait, file_, "13900000002", "pw-other", "1"});
             first_line = ReadLine(other->out, kDeadline);
           },
       .temporary_write_error = {}});
  EXPECT_EQ(settings::WriteValues(file_, "conf", mine), 1);
  settings::SetWriteHooksForTests({});
  ASSERT_TRUE(other.has_value());
  std::string rest;
  EXPECT_EQ(WaitForExit(*other, kDeadline, &rest), 0);

  EXPECT_EQ(first_line, "waiting") << "the other process did not wait";
  EXPECT_EQ(rest, "written 1\n");
  EXPECT_EQ(Login(), (std::vector<std::string>{"13900000002", "pw-other", "1"}));
}

// A lock that another process holds is waited for a while only: a writer then gives
// up and conf.dat keeps what it held (an untick does not forget then); a key whose
// lock is held opens and seals nothing, so the login is stored without a password.
// The writer runs in a process of its own, so that one that waits for ever meets the
// deadline.
TEST_F(SettingsFile, ALockHeldElsewhereIsGivenUpAfterAWhile) {
  const std::string sealed = settings::SealPassword("secret");
  const std::string remembered = Remembered(sealed);
  struct Case {
    const char* name;
    std::string locked;
    std::vector<std::string> login;  // USERID PASSWORD STATUS [SEALED] of the writer
    std::string out;
    std::vector<std::string> stored;  // the file's login afterwards
  };
  const Case cases[] = {
      {"conf.dat.lock, at an untick",
       file_ + ".lock",
       {"", "", "0"},
       "waiting\nwritten 0\n",
       {"13900000001", "secret", "1"}},
      {"the key, at a start and a login",
       key_,
       {"13900000002", "other-secret", "1", sealed},
       "opened \nwritten 1\n",
       {"13900000002", "", "1"}},
  };
  const std::string key = ReadAllOf(key_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << remembered;
    const int held = ::open(c.locked.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0) << std::strerror(errno);
    ASSERT_EQ(::flock(held, LOCK_EX), 0) << std::strerror(errno);
    std::vector<std::string> args = {"--lock-wait", kShortLockWait, file_};
    args.insert(args.end(), c.login.begin(), c.login.end());
    brenvo::test::Child writer = StartWriter(args);
    std::string out;
    EXPECT_EQ(WaitForExit(writer, kDeadline, &out), 0) << "-1: still waiting at the deadline";
    ::close(held);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(Login(), c.stored);
    EXPECT_EQ(ReadAllOf(key_), key);
  }
}

// A key path that holds no regular file of the user's, one that cannot be read, or a
// file of the user's that is not a key (of another length: it may be anything), is
// never changed, opened for long or thrown on: a writer in a process of its own
// (so a hang meets a deadline) opens the password sealed under the good key as
// empty, stores the login without a password and ends as usual.
TEST_F(SettingsFile, UnusableKeyIsLeftAloneAndNothingIsRemembered) {
  const std::string sealed = settings::SealPassword("old-secret");
  ASSERT_FALSE(sealed.empty());
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    enum { kAnyone, kUserOnly, kRootOnly } who = kAnyone;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directories(path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }},
      {"a socket",
       [](const std::string& path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
         ::close(fd);
       }},
      {"a short key", [](const std::string& path) { std::ofstream(path) << std::string(31, 'k'); }},
      {"a text of 1280 bytes",
       [](const std::string& path) {
         std::ofstream text(path);
         for (int line = 0; line < 32; ++line) text << "a line of the user's own text, 40 bytes\n";
       }},
      {"a file the user may write but not read",
       [](const std::string& path) {
         std::ofstream(path) << std::string(32, 'k');
         fs::permissions(path, fs::perms::owner_write);
       },
       Case::kUserOnly},
      {"a device with the null device's numbers",
       [](const std::string& path) {
         ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
         ::chmod(path.c_str(), 0666);
       },
       Case::kRootOnly},
      {"another user's key",
       [](const std::string& path) {
         std::ofstream(path) << std::string(32, 'k');
         ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << std::strerror(errno);
       },
       Case::kRootOnly},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.who == Case::kUserOnly && IsRoot()) || (c.who == Case::kRootOnly && !IsRoot())) continue;
    const fs::path folder = dir_ / ("k" + std::to_string(row++));
    fs::create_directories(folder);
    const std::string path = (folder / "conf.key").string();
    c.make(path);
    const std::string before = Describe(path);
    ASSERT_EQ(settings::WriteValues(file_, "conf", {{"userid", "13900000009"}, {"password", sealed}, {"status", "1"}}),
              1);

    setenv("BRENVO_KEY_FILE", path.c_str(), 1);
    brenvo::test::Child writer = StartWriter({file_, "13900000001", "new-secret", "1", sealed});
    setenv("BRENVO_KEY_FILE", key_.c_str(), 1);
    std::string out;
    EXPECT_EQ(WaitForExit(writer, kDeadline, &out), 0) << "-1: still running at the deadline";
    EXPECT_EQ(out, "opened \nwritten 1\n");
    EXPECT_EQ(Describe(path), before);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"conf.key"});
    EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "userid", "-"), "13900000001");
    EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "password", "-"), "") << "no sealed password is stored";
    EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "-"), "1");
  }
}

// An empty key file (made by hand, say) never sealed anything: it is filled in
// place, through a link too, and kept private.
TEST_F(SettingsFile, AnEmptyKeyIsFilled) {
  const fs::path real = dir_ / "real.key";
  std::ofstream{real};
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directories(dir_ / "keys");
  fs::create_symlink(real, key_);
  const std::string sealed = settings::SealPassword("secret");
  EXPECT_EQ(settings::OpenPassword(sealed), "secret");
  EXPECT_TRUE(fs::is_symlink(key_));
  EXPECT_EQ(fs::file_size(real), 32u);
  EXPECT_EQ(Mode(real.string()), 0600u);
}

// Where no new file can be written, forgetting rewrites conf.dat in place, through a
// link to a file of the user's too, and leaves it private; anything but the regular
// file of the user's that was read is left as it was, and nothing else is made.
const InPlace kInPlaceCases[] = {
    {"conf.dat of the user's", InPlace::kFile, 1},
    {"a link to a file of the user's", InPlace::kLink, 1},
    {"a link to another user's file", InPlace::kLinkToAnotherUsersFile, 0},
    {"a link to a FIFO", InPlace::kLinkToFifo, 0},
    {"a link whose file is replaced after the read", InPlace::kLinkReplacedAfterTheRead, 0},
    {"no conf.dat", InPlace::kNothing, 0},
};

// The folder refuses new files.
TEST_F(SettingsFile, AReadOnlyFolderStillLetsTheUsersOwnFileForget) {
  if (IsRoot()) GTEST_SKIP() << "root writes into a read-only folder";
  for (const InPlace& c : kInPlaceCases) {
    if (c.kind != InPlace::kLinkToAnotherUsersFile) ForgetInPlace(c, 0);  // only root makes one
  }
}

// The disk is full: the temporary file takes no bytes, but the shorter text still fits
// over the old one. Another failure of the temporary file writes nothing.
TEST_F(SettingsFile, AFullDiskStillLetsTheUsersOwnFileForget) {
  for (const int error : {ENOSPC, EDQUOT, EFBIG, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    ForgetInPlace({"conf.dat of the user's", InPlace::kFile, error == EIO ? 0 : 1}, error);
  }
  for (const InPlace& c : kInPlaceCases) {
    if (c.kind != InPlace::kLinkToAnotherUsersFile || IsRoot()) ForgetInPlace(c, ENOSPC);
  }
}

// Under a file-size limit that the remembered login does not fit (20 bytes above the
// forgotten file), in a folder that takes new files and in one that does not: the
// writer ends as usual (SIGXFSZ would end it), and the old text stays whole.
TEST_F(SettingsFile, ALongerWriteThatCannotFitLeavesTheFileWhole) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "a read-only folder" : "a folder that takes new files");
    if (read_only && IsRoot()) continue;  // root writes into a read-only folder
    const fs::path folder = dir_ / "program";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string conf = (folder / "conf.dat").string();
    std::ofstream(conf, std::ios::binary) << kForgotten;
    fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write);
    if (read_only) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string limit = std::to_string(std::strlen(kForgotten) + 20);
    brenvo::test::Child writer = StartWriter({"--file-size-limit", limit, conf, "13900000001", "secret", "1"});
    std::string out;
    EXPECT_EQ(WaitForExit(writer, kDeadline, &out), 0) << "-1: still running at the deadline";
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(out, "written 0\n");
    EXPECT_EQ(ReadAllOf(conf), kForgotten);
    const std::vector<std::string> names = {"conf.dat", "conf.dat.lock"};
    EXPECT_EQ(Names(folder), std::vector<std::string>(names.begin(), names.end() - (read_only ? 1 : 0)));
  }
}

// A conf.dat that is there but cannot be read is never replaced: its other sections
// would be lost. It reads as missing.
TEST_F(SettingsFile, AFileThatCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* name;
    bool folder;
  };
  for (const Case& c : {Case{"mode 000", false}, Case{"a folder", true}}) {
    SCOPED_TRACE(c.name);
    if (!c.folder && IsRoot()) continue;  // root reads it
    fs::remove_all(file_);
    const std::string text = "[conf]\r\nuserid=13900000001\r\nstatus=1\r\n[other]\r\nx=y\r\n";
    if (c.folder) {
      fs::create_directories(file_);
    } else {
      std::ofstream(file_, std::ios::binary) << text;
      fs::permissions(file_, fs::perms::none);
    }
    EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "0");
    EXPECT_EQ(settings::WriteValues(file_, "conf", {{"userid", "139"}, {"password", ""}, {"status", "1"}}), 0);
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(file_));
    } else {
      EXPECT_EQ(Mode(file_), 0u);
      fs::permissions(file_, fs::perms::owner_read);
      EXPECT_EQ(ReadAllOf(file_), text);
    }
  }
}

// A relative XDG_CONFIG_HOME or HOME counts as unset: the key would otherwise move
// with the folder the program is started from.
TEST_F(SettingsFile, KeyPathIgnoresRelativeFolders) {
  const SavedEnvironment saved({"BRENVO_KEY_FILE", "XDG_CONFIG_HOME", "HOME"});
  struct Case {
    const char *key_file, *config, *home, *path;
  };
  const Case cases[] = {
      {nullptr, "/x/config", "/home/u", "/x/config/brenvo/conf.key"},
      {nullptr, "config", "/home/u", "/home/u/.config/brenvo/conf.key"},
      {nullptr, "", "/home/u", "/home/u/.config/brenvo/conf.key"},
      {nullptr, nullptr, "home/u", ""},
      {nullptr, "config", "home/u", ""},
      {nullptr, nullptr, nullptr, ""},
      {"/k/conf.key", "config", "home/u", "/k/conf.key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    SavedEnvironment::Put("BRENVO_KEY_FILE", c.key_file);
    SavedEnvironment::Put("XDG_CONFIG_HOME", c.config);
    SavedEnvironment::Put("HOME", c.home);
    EXPECT_EQ(settings::KeyFilePath(), c.path);
  }
}

TEST(ProgramFolder, EndsWithSlashAndHoldsTheProgram) {
  std::string folder = rg_QuYunXingMuLu();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(folder + fs::read_symlink("/proc/self/exe").filename().string()));
  settings::OverrideProgramFolder("/tmp/elsewhere");
  EXPECT_EQ(rg_QuYunXingMuLu(), "/tmp/elsewhere/");
  settings::OverrideProgramFolder("");
  EXPECT_EQ(rg_QuYunXingMuLu(), folder);
}

}  // namespace
