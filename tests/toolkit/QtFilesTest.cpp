// The Qt backend's files: where the settings file lives, and replacing a file in one step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "ScratchFolder.h"
#include "ToolkitDriver.h"

namespace fs = std::filesystem;

namespace {

class QtFilesTest : public ScratchFolderTest {
 protected:
  QtFilesTest() : ScratchFolderTest({"XDG_CONFIG_HOME", "HOME"}) {}

  std::unique_ptr<ToolkitDriver> driver = CreateDriver();
  platform::Toolkit& desktop = driver->Desktop();
};

TEST_F(QtFilesTest, ACopyInAFolderItMayWriteKeepsItsSettingsBesideIt) {
  const std::string beside = (folder / "tambrel.ini").string();
  EXPECT_EQ(desktop.SettingsLocation(beside), beside);
}

TEST_F(QtFilesTest, AnInstalledCopyKeepsItsSettingsInTheUsersConfiguration) {
  // A folder the program cannot write to: here one that does not exist, since root writes anywhere.
  const std::string beside = (folder / "usr" / "bin" / "tambrel.ini").string();
  struct Case {
    std::optional<std::string> configHome;
    fs::path expected;
  };
  const Case cases[] = {
      {(folder / "config").string(), folder / "config" / "tambrel" / "tambrel.ini"},
      {std::nullopt, folder / "home" / ".config" / "tambrel" / "tambrel.ini"},
      // The base directory rules ignore a relative path.
      {std::string("relative/config"), folder / "home" / ".config" / "tambrel" / "tambrel.ini"},
      // Missing folders on the way are made.
      {(folder / "deep" / "er" / "config").string(), folder / "deep" / "er" / "config" / "tambrel" / "tambrel.ini"},
  };
  for (const Case& c : cases) {
    SetEnvironment("XDG_CONFIG_HOME", c.configHome);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    fs::create_directories(folder / "home");
    const std::string location = desktop.SettingsLocation(beside);
    EXPECT_EQ(location, c.expected.string());
    EXPECT_TRUE(fs::is_directory(c.expected.parent_path())) << "the folder is made ready for the save";
    EXPECT_TRUE(desktop.SaveFileAtomically(location, "2000\r\n"));
    EXPECT_EQ(Read(location), "2000\r\n");
  }
  EXPECT_EQ(fs::status(folder / "deep").permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST_F(QtFilesTest, TheInstalledProgramKeepsItsSettingsWithTheUsersEvenWhereItMayWrite) {
  // Root may write to /usr/bin, and a file may already lie there: neither counts.
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  EXPECT_EQ(desktop.SettingsLocation("/usr/bin/tambrel.ini"), (folder / "config" / "tambrel" / "tambrel.ini").string());
}

// An unset, empty or relative HOME (a service's, or `env HOME=` by mistake) would put the settings
// under the working folder or under /.
TEST_F(QtFilesTest, WithoutAnAbsoluteHomeTheUsersHomeFolderComesFromThePasswordDatabase) {
  ::unsetenv("XDG_CONFIG_HOME");
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_TRUE(user && user->pw_dir);
  const fs::path config = fs::path(user->pw_dir) / ".config";
  const bool hadConfig = fs::exists(config);
  const bool hadFolder = fs::exists(config / "tambrel");
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>(""),
                                                  std::optional<std::string>("relative/home"),
                                                  std::optional<std::string>(".")}) {
    SetEnvironment("HOME", home);
    EXPECT_EQ(desktop.SettingsLocation((folder / "usr" / "bin" / "tambrel.ini").string()),
              (config / "tambrel" / "tambrel.ini").string())
        << "HOME " << (home ? "'" + *home + "'" : "unset");
  }
  if (!hadFolder) fs::remove(config / "tambrel");
  if (!hadConfig) fs::remove(config);
}

TEST_F(QtFilesTest, ASaveReplacesTheContentAndKeepsThePermissions) {
  const fs::path target = folder / "tambrel.ini";
  Write(target, "old\r\n");
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(desktop.SaveFileAtomically(target.string(), std::string("new\r\n\0x", 8)));
  EXPECT_EQ(Read(target), std::string("new\r\n\0x", 8));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(folder / "tambrel.ini.tmp"));
  EXPECT_EQ(desktop.ReadFileBytes(target.string()), std::string("new\r\n\0x", 8));
  EXPECT_EQ(desktop.ReadFileBytes((folder / "missing.ini").string()), "");
}

TEST_F(QtFilesTest, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by a file.
  const fs::path target = folder / "tambrel.ini";
  fs::create_directory(target);
  Write(target / "inside", "kept");
  EXPECT_FALSE(desktop.SaveFileAtomically(target.string(), "new\r\n"));
  EXPECT_EQ(Read(target / "inside"), "kept");
  EXPECT_FALSE(fs::exists(folder / "tambrel.ini.tmp"));
  EXPECT_FALSE(desktop.SaveFileAtomically((folder / "missing" / "tambrel.ini").string(), "new\r\n"));
}

TEST_F(QtFilesTest, ATemporaryFileLinkedElsewhereIsNotWrittenThrough) {
  const fs::path target = folder / "tambrel.ini";
  const fs::path victim = folder / "victim";
  Write(victim, "precious");
  fs::create_symlink(victim, folder / "tambrel.ini.tmp");
  ASSERT_TRUE(desktop.SaveFileAtomically(target.string(), "new\r\n"));
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(Read(target), "new\r\n");
}

// Only a regular file is read or replaced, and only as much of it as a settings file can hold.
TEST_F(QtFilesTest, ALinkOrASpecialFileIsNeitherReadNorReplaced) {
  const fs::path target = folder / "tambrel.ini";
  const fs::path other = folder / "other";
  Write(other, "1500\r\n");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"FIFO", [&] { ::mkfifo(target.c_str(), 0600); }},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", target); }},
      {"link to a file", [&] { fs::create_symlink(other, target); }},
      {"device", [&] { ::mknod(target.c_str(), S_IFCHR | 0600, ::makedev(1, 5)); }},  // /dev/zero, as root
  };
  for (const Case& c : cases) {
    c.make();
    if (!fs::exists(fs::symlink_status(target))) continue;  // a device needs root
    const fs::file_type type = fs::symlink_status(target).type();
    EXPECT_EQ(desktop.ReadFileBytes(target.string()), "") << c.what;
    EXPECT_FALSE(desktop.SaveFileAtomically(target.string(), "2000\r\n")) << c.what;
    EXPECT_EQ(fs::symlink_status(target).type(), type) << c.what;
    EXPECT_FALSE(fs::exists(folder / "tambrel.ini.tmp")) << c.what;
    fs::remove(target);
  }
  EXPECT_EQ(Read(other), "1500\r\n");
}

TEST_F(QtFilesTest, AFileLargerThanASettingsFileReadsAsOneWithoutLines) {
  const fs::path target = folder / "tambrel.ini";
  const std::string full(64 * 1024, '7');
  Write(target, full);
  EXPECT_EQ(desktop.ReadFileBytes(target.string()), full);
  // One byte more, or a hundred megabytes (sparse, so the test writes nothing).
  for (const std::uintmax_t size : {std::uintmax_t{64 * 1024 + 1}, std::uintmax_t{100} << 20}) {
    fs::resize_file(target, size);
    EXPECT_EQ(desktop.ReadFileBytes(target.string()), "") << size;
  }
  EXPECT_TRUE(desktop.SaveFileAtomically(target.string(), "2000\r\n"));
  EXPECT_EQ(Read(target), "2000\r\n");
}

TEST_F(QtFilesTest, AReadOnlyFileStaysAsItIsEvenForRoot) {
  const fs::path target = folder / "tambrel.ini";
  Write(target, "old\r\n");
  ::chmod(target.c_str(), 0444);
  EXPECT_FALSE(desktop.SaveFileAtomically(target.string(), "new\r\n"));
  EXPECT_EQ(Read(target), "old\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::group_read |
                                                                    fs::perms::others_read);
  EXPECT_FALSE(fs::exists(folder / "tambrel.ini.tmp"));
}

TEST_F(QtFilesTest, ASaveByRootKeepsTheOwnerAndGroupOfTheUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_TRUE(nobody);
  const fs::path target = folder / "tambrel.ini";
  Write(target, "old\r\n");
  ASSERT_EQ(::chown(target.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_TRUE(desktop.SaveFileAtomically(target.string(), "new\r\n"));
  struct stat info{};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody->pw_uid);
  EXPECT_EQ(info.st_gid, nobody->pw_gid);
  EXPECT_EQ(Read(target), "new\r\n");
}

}  // namespace
