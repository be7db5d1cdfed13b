// The KVL file that tool command 18 writes: its name beside the work files, the banner and header
// of the earlier form and of the model writer's form, the release chosen in the options, the text
// viewer started once with the path, and no file and no viewer after a cancel or a failed write.
#include "export_test_support.h"

#include "libs/wfexport/export_view.h"

#include "platform/testing/file_size_limit.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "platform/testing/started_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class KvlFileTest : public KvlExportFixture {
protected:
    // Opens the export and presses the write button.
    CKvlExportView* write(int32_t target) {
        CKvlExportView* view = openExport(target);
        EXPECT_NE(view, nullptr);
        if (view != nullptr) SendMessageA(view->window, 1224, 18, 0);
        return view;
    }
    static Lines Banner(const std::string& target) {
        return {"/" + std::string(53, '*'), "Source         : Norvik Velmora Kestrelle", "Target         : " + target,
                "Build of : 2/15/2003", std::string(53, '*') + "/"};
    }
};

TEST_F(KvlFileTest, EarlierForm_BannerAndHeaderOfTheChosenRelease) {
    currentProcess("Order Handling");
    options = {0, 1, 3, 0};
    CKvlExportView* view = write(15);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(releasePresetSeen, 4);
    EXPECT_EQ(view->releaseCode, 30302);
    const std::string path = workFile("KVL");
    ASSERT_TRUE(fs::exists(path)) << path;
    bool crLf = false;
    Lines expected = Banner("Norvik Fluxten");
    expected.push_back("CODEPAGE 1252 TW_RELEASE V3R3 2");
    const Lines lines = KvlFileLines(path, &crLf);
    ASSERT_GT(lines.size(), expected.size() + 1);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(lines[expected.size() + 1], "                     Processes") << "the processes follow the header";
    EXPECT_TRUE(crLf);
    EXPECT_EQ(viewerArguments(true), path + "|") << "waited 30 s for the viewer stand-in's record";

    const std::string first = ReadWholeFile(path);
    options.release = 4;
    fs::remove(tools_.file("viewer"));
    SendMessageA(view->window, 1224, 18, 0);
    EXPECT_EQ(ReadWholeFile(path), first) << "choices 3 and 4 write the same file";
}

TEST_F(KvlFileTest, EarlierHeaderLines_ByRelease) {
    struct Case {
        uint8_t choice;
        const char* line;
    } cases[] = {{0, "CODEPAGE 1252 TW_RELEASE V2R3"},     {1, "CODEPAGE 1252 TW_RELEASE V3R2 0"},
                 {2, "CODEPAGE 1252 TW_RELEASE V3R3 0"},   {5, "CODEPAGE 1252 TW_RELEASE V3R4 0"},
                 {6, "CODEPAGE 1252 TW_RELEASE V3R5 0"},   {9, "CODEPAGE 1252 TW_RELEASE V3R1 2"}};
    currentProcess("Order Handling");
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        view->releaseCode = 30102;  // a choice outside 0 to 6 keeps the view's code
        options = {0, 1, c.choice, 0};
        SendMessageA(view->window, 1224, 18, 0);
        const Lines lines = KvlFileLines(workFile("KVL"));
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[5], c.line);
        EXPECT_EQ(lines[6], "/*" + std::string(46, '='));
    }
}

TEST_F(KvlFileTest, EarlierEngineTarget_WithAMessagingChoice_WritesTheModelWritersHeader) {
    currentProcess("Order Handling");
    options = {1, 0, 5, 0};
    CKvlExportView* view = write(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(releasePresetSeen, 0);
    EXPECT_EQ(view->releaseCode, 30400);
    bool crLf = false;
    const Lines lines = KvlFileLines(workFile("KVL"), &crLf);
    EXPECT_TRUE(crLf);
    ASSERT_GE(lines.size(), 8u);
    Lines expected = Banner("Norvik DrennWorkFlow");
    expected.insert(expected.end(), {"CODEPAGE 1252", "TW_RELEASE V3R4 0", ""});
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8), expected);
}

// Without a program to show it, the written file stays and the user is told where it is, once: the
// showing is a courtesy whose failure is no news (a second box said no program opens ".kvl").
TEST_F(KvlFileTest, NoProgramToShowTheFile_WrittenAndSaidOnce) {
    currentProcess("Order Handling");
    options = {0, 1, 3, 0};
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    fs::remove(tools_.file("bin/xdg-open"));
    presenter_->clear();
    SendMessageA(view->window, 1224, 18, 0);
    ASSERT_TRUE(fs::exists(workFile("KVL")));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The KVL file was written to " + workFile("KVL") + ".");
}

// The file goes where the user says, as every export of the program asks: the Save As dialog offers
// the process's name in the folder of its files, the chosen file is written, and the export says
// where. Cancelled, nothing is written. It wrote the work folder's file without asking.
TEST_F(KvlFileTest, AsksWhereToWrite_WritesThereAndSaysSo_CancelWritesNothing) {
    currentProcess("Order Handling");
    options = {0, 1, 3, 0};
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    kvlFileChoice = orgFolder() + "Orders for the engine.kvl";
    presenter_->clear();
    SendMessageA(view->window, 1224, 18, 0);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Save KVL File As");
    EXPECT_EQ(presenter_->fileRequests()[0].fileName, "Order Handling.kvl");
    EXPECT_TRUE(fs::exists(kvlFileChoice));
    EXPECT_FALSE(fs::exists(workFile("KVL")));
    EXPECT_EQ(presenter_->boxes().at(0).text, "The KVL file was written to " + kvlFileChoice + ".");
    EXPECT_EQ(viewerArguments(true), kvlFileChoice + "|");

    fs::remove(kvlFileChoice);
    fs::remove(tools_.file("viewer"));
    cancelKvlFile = true;
    presenter_->clear();
    ASSERT_TRUE(ProgramsStartedByEnded([&] { SendMessageA(view->window, 1224, 18, 0); }, 30000))
        << "a program started by the export did not end within 30 s";
    EXPECT_FALSE(fs::exists(kvlFileChoice));
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(viewerArguments(false), "");
}

TEST_F(KvlFileTest, Cancelled_NoFileAndNoViewer) {
    currentProcess("Order Handling");
    cancelOptions = true;
    ASSERT_TRUE(ProgramsStartedByEnded([&] { write(13); }, 30000))
        << "a program started by the export did not end within 30 s";
    EXPECT_EQ(optionsAsked, 1);
    EXPECT_FALSE(fs::exists(workFile("KVL")));
    EXPECT_EQ(viewerArguments(false), "");
}

// Every person of the organisation goes out with the password stored for it; those that carry the
// default password of new employees are named when the file is written, as the engine signs them on
// with it (the export said nothing of it).
TEST_F(KvlFileTest, PersonsWithTheDefaultPassword_AreNamedWhenTheFileIsWritten) {
    const auto employee = [](int32_t id, const std::string& user, const std::string& password) {
        std::vector<uint8_t> r = Blank(483);
        bytes::store_i32(r.data(), 0, id);
        std::memcpy(r.data() + 52, user.data(), user.size());
        std::memcpy(r.data() + 88, password.data(), password.size());
        return r;
    };
    addRecord(26, employee(1, "jdupont", "tembrick"));
    addRecord(26, employee(2, "mmartin", "Quai-7"));
    currentProcess("Order Handling");
    options = {1, 0, 6, 0};
    CKvlExportView* view = write(17);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->releaseCode, 30500);
    const Lines lines = KvlFileLines(workFile("KVL"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tPASSWORD 'tembrick'"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tPASSWORD 'Quai-7'"), lines.end());
    EXPECT_EQ(boxesStartingWith("The KVL file"),
              std::vector<std::string>{"The KVL file was written to " + workFile("KVL") +
                                       ".\n\n1 person (jdupont) went out with the default password of new employees (the "
                                       "setting DefaultPassword in section [Employees] of fields.ini): each signs on with it "
                                       "until it is changed."});
}

// A name the file system cannot take (longer than a name may be): the file cannot be made, one box
// says so, and no viewer starts.
TEST_F(KvlFileTest, FileCannotBeMade_OneBoxNoViewer) {
    currentProcess("Order Handling");
    options = {0, 1, 3, 0};
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    kvlFileChoice = orgFolder() + std::string(300, 'k') + ".KVL";
    presenter_->clear();
    ASSERT_TRUE(ProgramsStartedByEnded([&] { SendMessageA(view->window, 1224, 18, 0); }, 30000))
        << "a program started by the export did not end within 30 s";
    EXPECT_EQ(presenter_->boxes().size(), 1u);
    std::error_code error;
    EXPECT_FALSE(fs::exists(kvlFileChoice, error));
    EXPECT_EQ(viewerArguments(false), "");
    for (const auto& entry : fs::directory_iterator(orgFolder()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A disk that fills up while the file is written (the file-size limit stands in for it): one box,
// no viewer, and the file as it was.
TEST_F(KvlFileTest, WriteFailure_OneBoxNoViewerAndThePreviousFileWhole) {
    currentProcess("Order Handling");
    options = {0, 1, 3, 0};
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    std::ofstream(workFile("KVL"), std::ios::binary) << "old";
    presenter_->clear();
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        ASSERT_TRUE(ProgramsStartedByEnded([&] { SendMessageA(view->window, 1224, 18, 0); }, 30000))
            << "a program started by the export did not end within 30 s";
    }
    // The dialog's question whether to replace the file there, then the failure.
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_NE(presenter_->boxes()[0].text.find("already exists"), std::string::npos) << presenter_->boxes()[0].text;
    EXPECT_NE(presenter_->boxes()[1].text.find("not enough space"), std::string::npos) << presenter_->boxes()[1].text;
    EXPECT_EQ(ReadWholeFile(workFile("KVL")), "old");
    EXPECT_EQ(viewerArguments(false), "");
    for (const auto& entry : fs::directory_iterator(orgFolder()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
