#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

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

// Whatever lies where the file is written first, a leftover with a wider mode or a
// link to another file, is replaced, never written through.
TEST_F(SettingsFile, WritingReplacesWhatLiesAtTheSiblingPath) {
  const std::string victim = (dir_ / "victim").string();
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, file_ + ".tmp");
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "1"), 1);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(rg_DuPeiZhiXiang(file_, "conf", "status", "0"), "1");

  std::ofstream(file_ + ".tmp") << "stale";
  fs::permissions(file_ + ".tmp",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(rg_XiePeiZhiXiang(file_, "conf", "status", "2"), 1);
  EXPECT_EQ(Mode(file_), 0600u);
  EXPECT_EQ(Contents(), "[conf]\r\nstatus=2\r\n");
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
