// The desktop entry and the MIME package of a program: their texts, and that each is written into
// the user's data folder once, again only when it changed, and that a folder that cannot be written
// is told and harms nothing.
#include "platform/win32/desktop_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopEntries : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        char pattern[] = "/tmp/desktop_entries.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data_ = pattern;
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code error;
        fs::remove_all(data_, error);
    }
    static DesktopProgram Designer() {
        DesktopProgram program;
        program.id = "panelcraft";
        program.name = "Norvik Velmora Kestrelle Panelcraft Designer";
        program.executable = "/opt/Procyra 2/bin/panel$craft";
        program.opensFiles = true;
        program.types = {{"pnq", "Panelcraft.Document", "Panelcraft Document"}, {"", "Case.Document", "Case Document"}};
        return program;
    }
    fs::path data_;
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(DesktopEntries, Texts_NameTheProgramItsFileAndItsTypes_WithTheReservedCharactersEscaped) {
    EXPECT_EQ(DesktopMimeType("Panelcraft.Document"), "application/x-panelcraft-document");
    EXPECT_EQ(DesktopMimeType("Classora Model+1"), "application/x-classora-model+1");
    EXPECT_EQ(DesktopEntryText(Designer()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.5\n"
              "Name=Norvik Velmora Kestrelle Panelcraft Designer\n"
              "Exec=\"/opt/Procyra 2/bin/panel\\\\$craft\" %f\n"
              "TryExec=/opt/Procyra 2/bin/panel$craft\n"
              "Terminal=false\n"
              "MimeType=application/x-panelcraft-document;\n");
    EXPECT_EQ(MimePackageText(Designer()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-panelcraft-document\">\n"
              "    <comment>Panelcraft Document</comment>\n"
              "    <glob pattern=\"*.pnq\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // A program that opens no file is started without one; a name in the code page becomes UTF-8.
    DesktopProgram plain = Designer();
    plain.opensFiles = false;
    plain.name = "Caf\xE9 100%";
    plain.types.clear();
    const std::string entry = DesktopEntryText(plain);
    EXPECT_NE(entry.find("Exec=\"/opt/Procyra 2/bin/panel\\\\$craft\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=Caf\xC3\xA9 100%\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("MimeType="), std::string::npos);
}

TEST_F(DesktopEntries, Register_WritesEachFileOnce_AndAgainOnlyWhenItChanged) {
    EXPECT_EQ(DesktopDataFolder(), data_.string());
    const fs::path entry = data_ / "applications" / "panelcraft.desktop";
    const fs::path package = data_ / "mime" / "packages" / "panelcraft.xml";
    DesktopRegistration result = RegisterDesktopProgram(Designer());
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(ReadAll(entry), DesktopEntryText(Designer()));
    EXPECT_EQ(ReadAll(package), MimePackageText(Designer()));

    result = RegisterDesktopProgram(Designer());
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.failed, 0);

    DesktopProgram moved = Designer();
    moved.executable = "/usr/local/bin/panelcraft";
    result = RegisterDesktopProgram(moved);
    EXPECT_EQ(result.written, 1) << "only the entry names the program's place";
    EXPECT_EQ(ReadAll(entry), DesktopEntryText(moved));

    // A program without a type that has an extension writes no package.
    DesktopProgram modeller = Designer();
    modeller.id = "classora";
    modeller.types = {{"", "Class.Document", "Class Document"}};
    result = RegisterDesktopProgram(modeller);
    EXPECT_EQ(result.written, 1);
    EXPECT_FALSE(fs::exists(data_ / "mime" / "packages" / "classora.xml"));
}

TEST_F(DesktopEntries, ADataFolderThatCannotBeWritten_CountsTheFilesNotWritten_AndLeavesNoPart) {
    const fs::path blocked = data_ / "blocked";
    std::ofstream(blocked) << "a file, not a folder";
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    const DesktopRegistration result = RegisterDesktopProgram(Designer());
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.failed, 2);
    // A relative folder is no folder by the XDG rules: the home's is used.
    setenv("XDG_DATA_HOME", "relative/share", 1);
    EXPECT_NE(DesktopDataFolder().find("/.local/share"), std::string::npos);
    EXPECT_EQ(ReadAll(blocked), "a file, not a folder");
}

}  // namespace
