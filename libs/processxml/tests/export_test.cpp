// The process XML export through the main program's host-services window: the document written in
// the organisation's encoding and opened, a replaced file and its backup, a save that fails, the
// dialogs cancelled, and the encoding of each code page. The desktop's opener is a script on PATH
// that records what it was given; the temporary folder is the test's own.
#include "libs/processxml/processxml.h"
#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_run.h"

#include "libs/processxml/tests/element_stand_ins.h"
#include "libs/processxml/tests/kept_documents.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "platform/testing/started_programs.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class XmlExportTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        if (const char* t = std::getenv("TMPDIR")) savedTemp_ = t;
        fs::create_directory(tools_.file("bin"));
        fs::create_directory(tools_.file("tmp"));
        // The record appears whole (renamed into place), so a poll never reads it half written.
        const std::string viewer = "'" + tools_.file("viewer") + "'";
        tools_.write("bin/xdg-open", "#!/bin/sh\n{ /bin/cat " + viewer + " 2>/dev/null; printf '%s|' \"$@\"; } > " +
                                         viewer + ".part && /bin/mv " + viewer + ".part " + viewer + "\n");
        chmod(tools_.file("bin/xdg-open").c_str(), 0755);
        setenv("PATH", tools_.file("bin").c_str(), 1);
        setenv("TMPDIR", tools_.file("tmp").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        if (savedTemp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTemp_.c_str(), 1);
        HostWindowFixture::TearDown();
    }

    // Answers the notes and export options dialogs with OK (or cancels the one named).
    void AnswerDialogs(const std::string& cancelled = "") {
        presenter_->onDialog("#102", [cancelled](HWND d) { SendMessageA(GetDlgItem(d, cancelled == "#102" ? 1034 : 1032), BM_CLICK, 0, 0); });
        presenter_->onDialog("#1000", [cancelled](HWND d) { SendMessageA(GetDlgItem(d, cancelled == "#1000" ? IDCANCEL : IDOK), BM_CLICK, 0, 0); });
    }
    // What the desktop's opener was given, after waiting for a call when one is expected; where none
    // is, the caller has awaited the programs the export started (ProgramsStartedByEnded).
    std::string Viewer(bool expectCall) {
        // A loaded machine can take seconds to start the stub; waiting ends as soon as it has written.
        for (int i = 0; expectCall && i < 3000 && !fs::exists(tools_.file("viewer")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(tools_.file("viewer")) ? tools_.read("viewer") : std::string();
    }
    size_t TempFiles() { return static_cast<size_t>(std::distance(fs::directory_iterator(tools_.file("tmp")), fs::directory_iterator())); }
    static void SetCodePage(int32_t codePage) {
        uint8_t settings[416] = {};
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, 184, codePage);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
    }

    TempFolder tools_;
    TempFolder out_;
    std::string savedPath_;
    std::string savedTemp_;
};

TEST_F(XmlExportTest, Export_WritesTheDocumentInTheOrganisationsEncoding_AndOpensIt) {
    struct Case {
        int32_t codePage;
        const char* encoding;
    } cases[] = {{1252, "ISO-8859-15"}, {1250, "ISO-8859-2"}, {0, "ISO-8859-15"}, {4242, "UTF-8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        SetCodePage(c.codePage);
        fs::remove(tools_.file("viewer"));
        presenter_->clear();
        AnswerDialogs();
        const std::string path = out_.file("Export" + std::to_string(c.codePage) + ".xml");
        presenter_->answerFile(path);
        EXPECT_EQ(Create_XML(0, host_), 0);
        EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
        const std::string text = out_.read(fs::path(path).filename().string());
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>");
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        ASSERT_TRUE(document.load(path.c_str()));
        // The new organisation holds nothing but its information, with its code page and currency.
        const std::string dollar = "CurrencyName[Name=US Dollar(United States) - English]";
        EXPECT_EQ(TreeText(document.documentElement()),
                  "BRVL(RepositoryData(OrganizationData(OrganizationInfo(OrganizationName[Name=TEST],OrganizationCurrency(" + dollar +
                      "),OrganizationCodePage[CodePage=" + std::to_string(c.codePage) + "]),Currencies(Currency(" + dollar +
                      ",CurrencySymbol[Symbol=$],CurrencyExchange[Value=1.000000]))),ProcessData))");
        ExpectValidAndKeep(path, "skeleton" + std::to_string(c.codePage) + ".xml");
        EXPECT_EQ(Viewer(true), path + "|") << "waited 30 s for the desktop opener's record";
        // An organisation without workflow description notes is not asked which notes to export.
        ASSERT_GE(presenter_->dialogsShown().size(), 1u);
        EXPECT_EQ(presenter_->dialogsShown().back(), "#1000");
        for (const std::string& shown : presenter_->dialogsShown()) EXPECT_NE(shown, "#102");
    }
    EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(XmlExportTest, Export_OverAnExistingFile_ReplacesIt_AndDropsTheBackup) {
    out_.write("Export.xml", "old content");
    AnswerDialogs();
    presenter_->answerFile(out_.file("Export.xml"));
    EXPECT_EQ(Create_XML(0, host_), 0);
    EXPECT_EQ(out_.read("Export.xml").substr(0, 5), "<?xml");
    ExpectValidAndKeep(out_.file("Export.xml"), "replaced.xml");
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(Viewer(true), out_.file("Export.xml") + "|") << "waited 30 s for the desktop opener's record";
}

// Without a program to show it, the written document stays and the user is told once where it is,
// as a success and not as a warning.
TEST_F(XmlExportTest, Export_NoProgramToShowTheDocument_WrittenAndSaidOnce) {
    fs::remove(tools_.file("bin/xdg-open"));
    AnswerDialogs();
    presenter_->answerFile(out_.file("Shown.xml"));
    EXPECT_EQ(Create_XML(0, host_), 0);
    EXPECT_EQ(out_.read("Shown.xml").substr(0, 5), "<?xml");
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The process XML was written to \"" + out_.file("Shown.xml") + "\".");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(TempFiles(), 0u);
}

// A folder named with accents: the message names it in the program's code page, as every window
// text is, so the user reads "Dépôt" and not its UTF-8 bytes taken for code-page characters.
TEST_F(XmlExportTest, Export_NoProgramToShowTheDocument_NamesAnAccentedFolderAsTheUserKnowsIt) {
    fs::remove(tools_.file("bin/xdg-open"));
    fs::create_directory(out_.file("D\xc3\xa9p\xc3\xb4t"));
    AnswerDialogs();
    presenter_->answerFile(out_.file("D\xc3\xa9p\xc3\xb4t/Shown.xml"));  // typed into the dialog
    const std::string shown = out_.file("D\xe9p\xf4t/Shown.xml");             // code page 1252
    EXPECT_EQ(Create_XML(0, host_), 0);
    EXPECT_EQ(out_.read("D\xc3\xa9p\xc3\xb4t/Shown.xml").substr(0, 5), "<?xml");
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The process XML was written to \"" + shown + "\".");
}

TEST_F(XmlExportTest, FailedSave_KeepsTheOldFile_SaysSo_AndOpensNothing) {
    out_.write("Locked.xml", "old content");
    chmod(out_.file("Locked.xml").c_str(), 0444);
    AnswerDialogs();
    presenter_->answerFile(out_.file("Locked.xml"));
    ASSERT_TRUE(ProgramsStartedByEnded([&] { EXPECT_EQ(Create_XML(0, host_), 1); }, 30000))
        << "a program started by the export did not end within 30 s";
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Error Saving XML Document");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    EXPECT_EQ(presenter_->boxes()[0].owner, host_);
    EXPECT_EQ(out_.read("Locked.xml"), "old content");
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(Viewer(false), "");
    chmod(out_.file("Locked.xml").c_str(), 0644);
}

TEST_F(XmlExportTest, Backup_DeletedOnceTheTargetIsWhole_PutBackWhenTheTargetIsGone) {
    struct Case {
        bool targetThere;
        const char* target;
    } cases[] = {{true, "new content"}, {false, "old content"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetThere);
        out_.write("Backup.tmp", "old content");
        if (c.targetThere)
            out_.write("Target.xml", "new content");
        else
            fs::remove(out_.file("Target.xml"));
        XmlRun().backupPath = out_.file("Backup.tmp");
        XmlRun().backupMade = true;
        FinishBackup(out_.file("Target.xml"));
        EXPECT_EQ(out_.read("Target.xml"), c.target);
        EXPECT_FALSE(fs::exists(out_.file("Backup.tmp")));
        EXPECT_FALSE(XmlRun().backupMade);
        EXPECT_EQ(XmlRun().backupPath, "");
    }
    // Without a backup of this run nothing is touched.
    out_.write("Stray.tmp", "x");
    XmlRun().backupPath = out_.file("Stray.tmp");
    fs::remove(out_.file("Target.xml"));
    FinishBackup(out_.file("Target.xml"));
    EXPECT_TRUE(fs::exists(out_.file("Stray.tmp")));
    EXPECT_FALSE(fs::exists(out_.file("Target.xml")));
}

TEST_F(XmlExportTest, AnyDialogCancelled_NothingWritten_NothingSaid) {
    // A workflow description note: the export asks which notes to take.
    const std::string notes = "<Notes><Note-1>basic</Note-1><Note4>workflow</Note4></Notes>";
    HGLOBAL block = NewTextBlock(notes);
    ASSERT_NE(StoreNewLongText(&block, static_cast<int32_t>(notes.size() + 1), 0), 0);
    GlobalFree(block);
    struct Case {
        const char* cancelled;
        size_t fileDialogs;
    } cases[] = {{"#102", 0}, {"#1000", 0}, {"save", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelled);
        presenter_->clear();
        AnswerDialogs(c.cancelled);
        const size_t asked = presenter_->fileRequests().size();
        ASSERT_TRUE(ProgramsStartedByEnded([&] { EXPECT_EQ(Create_XML(0, host_), 1); }, 30000))
            << "a program started by the export did not end within 30 s";
        EXPECT_EQ(presenter_->fileRequests().size() - asked, c.fileDialogs);
        EXPECT_TRUE(presenter_->boxes().empty());
    }
    EXPECT_TRUE(fs::is_empty(out_.path()));
    EXPECT_EQ(Viewer(false), "");
}

// A phi type's bitmap becomes a standard BMP file beside the document, named after the phi type with
// the characters a file name cannot hold replaced; it is made in the temporary folder, which keeps
// nothing afterwards.
TEST_F(XmlExportTest, Export_PhiTypeBitmap_BesideTheDocument) {
    std::vector<uint8_t> phiType(65, 0);
    bytes::store_i32(phiType.data(), 0, 1);
    bytes::store_padded(phiType.data(), 4, 36, "Forms: A/B?");
    phiType[40] = 1;
    bytes::store_u16(phiType.data(), 45, 7);
    std::vector<uint8_t> bitmap(635, 0);
    bytes::store_i32(bitmap.data(), 0, 7);
    bytes::store_i32(bitmap.data(), 4, 7);
    for (size_t i = 0; i < 512; ++i) bitmap[25 + i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(addOrgRecord(11, phiType), 0);
    ASSERT_EQ(addOrgRecord(51, bitmap), 0);
    AnswerDialogs();
    presenter_->answerFile(out_.file("Phis.xml"));
    ASSERT_EQ(Create_XML(0, host_), 0);
    ExpectValidAndKeep(out_.file("Phis.xml"), "phi_type_bitmap.xml");
    const std::string text = out_.read("Phis.xml");
    EXPECT_NE(text.find("<PhiTypeName Name=\"Forms: A/B?\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<PhiTypeCategory Category=\"ElectronicDocument\"/>"), std::string::npos) << text;
    ASSERT_TRUE(fs::exists(out_.file("Forms_ A_B_.bmp")));
    const std::string file = out_.read("Forms_ A_B_.bmp");
    ASSERT_EQ(file.size(), 14u + 40u + 64u + 512u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(bytes::load_u32(file.data(), 2), file.size());
    EXPECT_EQ(bytes::load_u32(file.data(), 10), 118u);
    EXPECT_EQ(bytes::load_u32(file.data(), 14), 40u);
    EXPECT_EQ(bytes::load_i32(file.data(), 18), 32);
    EXPECT_EQ(bytes::load_i32(file.data(), 22), 32);
    EXPECT_EQ(bytes::load_u16(file.data(), 28), 4);
    EXPECT_EQ(file.substr(118), std::string(reinterpret_cast<const char*>(bitmap.data()) + 25, 512));
    EXPECT_EQ(TempFiles(), 0u);
    for (const auto& entry : fs::directory_iterator(fs::path(BesideTestProgram("Schema.xml")).parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind("BMP", 0), 0u) << entry.path();
}

TEST_F(XmlExportTest, EncodingNames_ByCodePage) {
    struct Case {
        unsigned system;
        int codePage;
        const char* encoding;
    } cases[] = {
        {1252, 0, "ISO-8859-15"}, {1250, 0, "ISO-8859-2"},  {1252, 1250, "ISO-8859-2"}, {1252, 1252, "ISO-8859-15"},
        {1252, 1251, "ISO-8859-5"}, {1252, 1253, "ISO-8859-7"}, {1252, 1254, "ISO-8859-9"}, {1252, 1255, "ISO-8859-8"},
        {1252, 1256, "ISO-8859-6"}, {1252, 874, "ISO-8859-11"}, {1252, 932, "Shift-JIS"},  {1252, 936, "GB2312"},
        {1252, 949, "EUC-KR"},     {1252, 950, "Big5"},        {1252, 1257, "windows-1257"}, {1257, 0, "windows-1257"},
        {1252, 4242, "UTF-8"},
    };
    for (const Case& c : cases) {
        SetActiveCodePage(c.system);
        EXPECT_EQ(GetEncodingName(c.codePage), c.encoding) << c.system << " " << c.codePage;
    }
    EXPECT_EQ(GetDomVersion(), 3);
    EXPECT_TRUE(CreateDomDocument(3));
    EXPECT_TRUE(CreateDomDocument(4));
    EXPECT_FALSE(CreateDomDocument(1));
}

}  // namespace
