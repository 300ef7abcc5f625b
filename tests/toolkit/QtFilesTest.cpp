// The Qt backend's files: where the settings file lives, and replacing a file in one step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "ToolkitDriver.h"

namespace fs = std::filesystem;

namespace {

class QtFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tambrel-files-XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  void TearDown() override {
    fs::remove_all(folder);
    RestoreEnvironment("XDG_CONFIG_HOME", configHome);
    RestoreEnvironment("HOME", home);
  }

  static std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void RestoreEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::unique_ptr<ToolkitDriver> driver = CreateDriver();
  platform::Toolkit& desktop = driver->Desktop();
  fs::path folder;
  const std::optional<std::string> configHome = Saved("XDG_CONFIG_HOME");
  const std::optional<std::string> home = Saved("HOME");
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
  };
  for (const Case& c : cases) {
    RestoreEnvironment("XDG_CONFIG_HOME", c.configHome);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    fs::create_directories(folder / "home");
    const std::string location = desktop.SettingsLocation(beside);
    EXPECT_EQ(location, c.expected.string());
    EXPECT_TRUE(fs::is_directory(c.expected.parent_path())) << "the folder is made ready for the save";
    EXPECT_TRUE(desktop.SaveFileAtomically(location, "2000\r\n"));
    EXPECT_EQ(Read(location), "2000\r\n");
  }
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

}  // namespace
