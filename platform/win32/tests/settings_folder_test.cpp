// The per-user settings folder: made for the user alone, not used when it is another user's or
// others may change what is in it (the run then has its defaults, keeps nothing, and says why), its
// files written for the user alone, and none of them read through a link planted at its name.
#include "platform/win32/app.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class SettingsFolderTest : public PlatformTest {
protected:
    static std::string winIni(const char* key) {
        char buffer[128];
        GetProfileStringA("Main", key, "<default>", buffer, sizeof buffer);
        return buffer;
    }
    static mode_t modeOf(const std::string& path) {
        struct stat status {};
        return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
    }
    TempFolder other_;  // outside the settings folder
};

TEST_F(SettingsFolderTest, AMissingFolder_IsMadeForTheUserAlone) {
    const std::string folder = other_.file("config/procyra");
    SetSettingsFolder(folder);
    const mode_t mask = umask(022);
    const std::string used = SettingsFolder();
    umask(mask);
    EXPECT_EQ(used, folder);
    EXPECT_EQ(modeOf(other_.file("config")) & 0777, 0700u);
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    EXPECT_EQ(SettingsFolderProblem(), "");
}

// What another user may have planted there is not read, nothing is written there, and the user is
// told why; once the folder is mended it is used again.
TEST_F(SettingsFolderTest, AFolderOthersMayChange_OrAnotherUsers_IsNotUsed_AndThatIsSaid) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
    };
    std::vector<Case> cases = {{"other users may change what is in it", 0777, getuid()},
                               {"other users may change what is in it", 0730, getuid()}};
    if (getuid() == 0) cases.push_back({"it belongs to another user", 0755, 65534});
    const std::string folder = other_.file("procyra");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    other_.write("procyra/WIN.INI", "[Main]\nName=planted\n");
    SetSettingsFolder(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        EXPECT_NE(SettingsFolder(), folder);
        EXPECT_NE(winIni("Name"), "planted");  // the default, or what this run changed it to
        EXPECT_TRUE(WriteProfileStringA("Main", "Name", "changed"));
        EXPECT_EQ(winIni("Name"), "changed");
        EXPECT_EQ(other_.read("procyra/WIN.INI"), "[Main]\nName=planted\n");
        const std::string problem = SettingsFolderProblem();
        EXPECT_NE(problem.find("The settings folder " + folder + " cannot be used: " + c.what), std::string::npos) << problem;
        ShowSettingsFolderProblem();
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].caption, "Settings");
        EXPECT_EQ(presenter_->boxes()[0].text, problem);
        ASSERT_EQ(chown(folder.c_str(), getuid(), static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    presenter_->clear();
    EXPECT_EQ(SettingsFolder(), folder);
    EXPECT_EQ(SettingsFolderProblem(), "");
    ShowSettingsFolderProblem();
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(winIni("Name"), "planted");
}

// New and old files alike: WIN.INI, a private profile named without a folder, the registry's store.
// A profile elsewhere keeps the ordinary mode.
TEST_F(SettingsFolderTest, ItsFiles_AreWrittenForTheUserAlone) {
    settings_.write("old.ini", "[Main]\nName=x\n");
    ASSERT_EQ(chmod(settings_.file("old.ini").c_str(), 0644), 0);
    const mode_t mask = umask(022);
    EXPECT_TRUE(WriteProfileStringA("Main", "Name", "win"));
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Name", "new", "new.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Name", "old", "old.ini"));
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Name", "elsewhere", other_.file("elsewhere.ini").c_str()));
    umask(mask);
    for (const char* name : {"WIN.INI", "new.ini", "old.ini", "registry.ini"}) EXPECT_EQ(modeOf(settings_.file(name)) & 0777, 0600u) << name;
    EXPECT_EQ(modeOf(other_.file("elsewhere.ini")) & 0777, 0644u);
}

// A link planted at a settings file leads to a file of the user's that the settings must not copy:
// reads do not see it, and a write replaces the link with a file of the settings alone.
TEST_F(SettingsFolderTest, ALinkAtASettingsFile_IsNotReadThrough) {
    other_.write("secret.ini", "[Main]\nName=secret\n");
    other_.write("secret.reg", "[HKEY_CURRENT_USER\\Software\\Maker]\n\"Name\"=\"secret\"\n");
    ASSERT_EQ(symlink(other_.file("secret.ini").c_str(), settings_.file("WIN.INI").c_str()), 0);
    ASSERT_EQ(symlink(other_.file("secret.ini").c_str(), settings_.file("app.ini").c_str()), 0);
    ASSERT_EQ(symlink(other_.file("secret.reg").c_str(), settings_.file("registry.ini").c_str()), 0);
    EXPECT_EQ(winIni("Name"), "<default>");
    char buffer[64];
    GetPrivateProfileStringA("Main", "Name", "<default>", buffer, sizeof buffer, "app.ini");
    EXPECT_STREQ(buffer, "<default>");
    HKEY key = 0;
    char value[64] = {};
    DWORD size = sizeof value;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        EXPECT_NE(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    EXPECT_TRUE(WriteProfileStringA("Main", "Other", "x"));
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Other", "y", "app.ini"));
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    for (const char* name : {"WIN.INI", "app.ini", "registry.ini"}) {
        EXPECT_TRUE(S_ISREG(modeOf(settings_.file(name)))) << name;
        EXPECT_EQ(settings_.read(name).find("secret"), std::string::npos) << name << ": " << settings_.read(name);
    }
    EXPECT_EQ(settings_.read("WIN.INI"), "[Main]\nOther=x\n");
    EXPECT_EQ(other_.read("secret.ini"), "[Main]\nName=secret\n");
    EXPECT_EQ(other_.read("secret.reg"), "[HKEY_CURRENT_USER\\Software\\Maker]\n\"Name\"=\"secret\"\n");
}

}  // namespace
