// The common dialogs answered by the scripted presenter: what the file dialogs ask (filters, folder,
// proposed name), the checks and prompts, what they write back (path in Windows form, offsets,
// filter index, flags, current directory), their failures, hooks, and the colour, font and folder
// dialogs.
#include "platform/testing/platform_test.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Only the separators change: "/tmp/a" becomes "\tmp\a", with no drive letter put in front, which
// is the form the dialogs are expected to write back. The path is taken by value, so the caller's
// string stays as it was.
std::string windowsForm(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Each test queues its answers on presenter_ first, then calls the dialog, then reads the recorded
// requests and what was written into the structure. An answer queued after the call would come too
// late, as the dialog is answered within the call itself.
class CommonDialogs : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        char cwd[4096];
        start_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // getcwd reports a path with symbolic links resolved, so the folder is made canonical too;
        // otherwise comparing the two could fail where the temporary folder lies behind a link.
        folder_ = std::filesystem::canonical(files_.path()).string();
        files_.write("exists.org", "x");
        std::filesystem::create_directory(folder_ + "/sub");
        // An empty string here means that no name is proposed; tests that want one copy it in
        // before the call.
        std::memset(buffer_, 0, sizeof buffer_);
        ofn_.lpstrFile = buffer_;
        ofn_.nMaxFile = sizeof buffer_;
        // The structure only points at folder_ and buffer_, so folder_ must not be reassigned
        // while ofn_ is in use.
        ofn_.lpstrInitialDir = folder_.c_str();
    }
    void TearDown() override {
        // An answered dialog may move the whole process to another folder. Going back here keeps
        // later tests independent, and happens before files_ is destroyed, since members outlive
        // TearDown.
        if (chdir(start_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << start_;
        PlatformTest::TearDown();
    }

    TempFolder files_;
    std::string folder_;
    std::string start_;
    char buffer_[260];
    OPENFILENAMEA ofn_;
};

TEST_F(CommonDialogs, OpenAsksWithFiltersFolderAndProposedPattern) {
    // Text and pattern strings alternate, each ended by a NUL, and an empty string closes the
    // list. These are three pairs, and the second has two patterns parted by a semicolon and a
    // blank, which must not end up in the pattern.
    ofn_.lpstrFilter = "Org Files (*.org)\0*.org\0Texts\0*.txt; *.text\0All\0*.*\0\0";
    ofn_.nFilterIndex = 2;
    ofn_.lpstrTitle = "Open Organization";
    ofn_.lpstrDefExt = "org";
    std::strcpy(buffer_, "*.org");
    presenter_->answerFile(folder_ + "/exists.org", 0);
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    const FileDialogRequest& r = presenter_->fileRequests()[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Open Organization");
    EXPECT_EQ(r.folder, folder_);
    EXPECT_EQ(r.fileName, "*.org");
    // The structure counts filters from 1 and the presenter from 0, so the 2 set above arrives as
    // 1, and the presenter's answer of 0 goes back as 1.
    EXPECT_EQ(r.filterIndex, 1);
    ASSERT_EQ(r.filters.size(), 3u);
    EXPECT_EQ(r.filters[0].description, "Org Files (*.org)");
    EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.org"}));
    EXPECT_EQ(r.filters[1].patterns, (std::vector<std::string>{"*.txt", "*.text"}));
    EXPECT_EQ(r.defaultExtension, "org");
    std::string expected = windowsForm(folder_ + "/exists.org");
    EXPECT_EQ(std::string(buffer_), expected);
    // Both offsets are zero-based positions in the full path. For "\tmp\a\exists.org", 17
    // characters long, the name starts at 7 and the extension at 14, just after the dot.
    EXPECT_EQ(ofn_.nFileOffset, expected.size() - std::strlen("exists.org"));
    EXPECT_EQ(ofn_.nFileExtension, expected.size() - 3);
    EXPECT_EQ(ofn_.nFilterIndex, 1u) << "the filter the user ended with, 1-based";
    EXPECT_FALSE(ofn_.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(CommonDialogs, AnEntryWithOnlyItsTextHasNoPatterns) {
    // The "(*.org)" inside the text is only for display and must not be taken for a pattern.
    ofn_.lpstrFilter = "Org Files (*.org)\0\0";
    presenter_->cancelFile();
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
    ASSERT_EQ(presenter_->fileRequests()[0].filters.size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests()[0].filters[0].patterns.empty());
}

TEST_F(CommonDialogs, SaveAddsTheDefaultExtensionAndChangesTheCurrentFolder) {
    ofn_.lpstrDefExt = "org";
    ofn_.lpstrFileTitle = new char[32];
    ofn_.nMaxFileTitle = 32;
    presenter_->answerFile("sub/new");  // relative to the folder shown
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    // The answer has no extension, so "org" from lpstrDefExt is added after a dot, and the
    // relative path is joined to the initial folder.
    EXPECT_EQ(std::string(buffer_), windowsForm(folder_ + "/sub/new.org"));
    EXPECT_STREQ(ofn_.lpstrFileTitle, "new.org");
    delete[] ofn_.lpstrFileTitle;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current folder follows the file that was answered, into "sub", and not the folder the
    // dialog opened in.
    EXPECT_EQ(std::string(cwd), folder_ + "/sub");
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Save As");
}

TEST_F(CommonDialogs, NoChangeDirKeepsTheCurrentFolderAndWindowsFormAnswersAreMapped) {
    ofn_.Flags = OFN_NOCHANGEDIR;
    presenter_->answerFile(windowsForm(folder_ + "/Exists.ORG"));
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(std::string(buffer_), windowsForm(folder_ + "/exists.org")) << "found whatever the case";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), start_);
}

// A dialog given no folder opens where the program's last one was answered, also in a later run,
// rather than wherever the program was started.
TEST_F(CommonDialogs, WithoutAFolderTheLastAnsweredOneIsShownAgain) {
    // With the current folder left at start_, seeing "sub" in the second request can only come
    // from the remembered answer.
    ofn_.Flags = OFN_NOCHANGEDIR;
    ofn_.lpstrInitialDir = nullptr;
    presenter_->answerFile(folder_ + "/sub/first.org");
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    // The last call left a full path in the buffer. A bare pattern replaces it, so that no folder
    // reaches the next dialog that way.
    std::strcpy(buffer_, "*.org");
    presenter_->answerFile(folder_ + "/exists.org");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    ASSERT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[1].folder, folder_ + "/sub");
    // A folder given still counts first; a folder that has gone falls back to the current one.
    ofn_.lpstrInitialDir = start_.c_str();
    std::strcpy(buffer_, "*.org");
    presenter_->answerFile(folder_ + "/exists.org");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(presenter_->fileRequests()[2].folder, start_);
    ofn_.lpstrInitialDir = nullptr;
    // The last answer lay in folder_ itself, so renaming it makes the remembered folder vanish. It
    // gets its name back at the end, because files_ still refers to it.
    std::filesystem::rename(folder_, folder_ + "-gone");
    presenter_->answerFile(start_ + "/x.org");
    ofn_.Flags |= OFN_NOVALIDATE;
    std::strcpy(buffer_, "*.org");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(presenter_->fileRequests()[3].folder, start_);
    std::filesystem::rename(folder_ + "-gone", folder_);
}

TEST_F(CommonDialogs, OverwritePromptAsksAndNoAsksForAnotherName) {
    ofn_.Flags = OFN_OVERWRITEPROMPT;
    presenter_->answerFile(folder_ + "/exists.org");
    // Box answers and file answers are queued separately. IDNO refuses the overwrite, the file
    // dialog is asked a second time, and with no answer left that counts as a cancel.
    presenter_->answer(IDNO);
    EXPECT_FALSE(GetSaveFileNameA(&ofn_)) << "no second name: cancelled";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("exists.org"), std::string::npos);
    // The mask leaves only the button set, so icon or default button bits in the style do not
    // matter.
    EXPECT_EQ(presenter_->boxes()[0].style & MB_TYPEMASK, MB_YESNO);
    ASSERT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[1].fileName, "exists.org") << "asked again with the refused name";
    EXPECT_EQ(std::string(buffer_), "") << "nothing written back";

    presenter_->clear();
    presenter_->answerFile(folder_ + "/exists.org");
    presenter_->answer(IDNO);
    presenter_->answerFile(folder_ + "/other.org");
    EXPECT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(std::string(buffer_), windowsForm(folder_ + "/other.org"));
    presenter_->answerFile(folder_ + "/exists.org");
    presenter_->answer(IDYES);
    EXPECT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(std::string(buffer_), windowsForm(folder_ + "/exists.org"));
}

TEST_F(CommonDialogs, MustExistFlagsRefuseMissingFilesAndFolders) {
    // This one flag refuses both a missing file and a missing folder. Each refusal shows a box and
    // asks again, so the three answers are used up in one call.
    ofn_.Flags = OFN_FILEMUSTEXIST;
    presenter_->answerFile(folder_ + "/missing.org");
    presenter_->answerFile(folder_ + "/nowhere/x.org");
    presenter_->answerFile(folder_ + "/exists.org");
    EXPECT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(presenter_->boxes().size(), 2u) << "one box for each refusal";
    EXPECT_EQ(std::string(buffer_), windowsForm(folder_ + "/exists.org"));
}

TEST_F(CommonDialogs, TooSmallABufferFailsWithTheSizeNeeded) {
    char small[8] = {};
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    presenter_->answerFile(folder_ + "/exists.org");
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On this failure the first two bytes of the buffer hold the size needed, counting the closing
    // NUL, in place of a path. They are copied out because a char array need not be aligned for a
    // WORD.
    WORD needed;
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, windowsForm(folder_ + "/exists.org").size() + 1);
}

TEST_F(CommonDialogs, BadStructuresFailWithTheirCodes) {
    // Each case spoils a copy, so ofn_ is still good for the last one.
    OPENFILENAMEA bad = ofn_;
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    bad = ofn_;
    bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    // None of the three bad calls got as far as asking the presenter.
    EXPECT_TRUE(presenter_->fileRequests().empty());
    // A wildcard is fine as a proposed name but not as an answer. The error code tells this
    // failure from a cancel, which would leave 0.
    presenter_->answerFile(folder_ + "/*.org");
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_INVALIDFILENAME);
}

TEST_F(CommonDialogs, ExtensionDifferentAndReadOnlyFlagsAreReported) {
    ofn_.lpstrDefExt = "org";
    presenter_->answerFile(folder_ + "/notes.txt", -1, true);
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_TRUE(ofn_.Flags & OFN_EXTENSIONDIFFERENT);
    EXPECT_TRUE(ofn_.Flags & OFN_READONLY);
    // Assigning the flags anew also drops the OFN_READONLY written back by the first call, so the
    // check below sees only what the second one reports.
    ofn_.Flags = OFN_HIDEREADONLY;
    presenter_->answerFile(folder_ + "/noext.");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(ofn_.nFileExtension, 0) << "a name ending in a dot";
    EXPECT_FALSE(ofn_.Flags & OFN_READONLY);
}

// WM_INITDIALOG carries the caller's own structure in lParam, so what is stored in lCustData can
// be read after the call. It becomes 1 if the dialog already bears the default title "Open" when
// the hook runs, else 2.
UINT_PTR CALLBACK fileHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return 0;
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
    char title[64];
    GetWindowTextA(dialog, title, sizeof title);
    ofn->lCustData = std::strcmp(title, "Open") == 0 ? 1 : 2;
    SetDlgItemTextA(dialog, 1089, "List Files Of &Type:");
    return 0;
}

TEST_F(CommonDialogs, HookHearsInitDialogAndItsLabelReachesThePresenter) {
    ofn_.Flags = OFN_ENABLEHOOK;
    ofn_.lpfnHook = fileHook;
    presenter_->cancelFile();
    // The result is of no interest: the hook runs before the answer, so a cancelled dialog shows
    // its effects just as well.
    GetOpenFileNameA(&ofn_);
    EXPECT_EQ(ofn_.lCustData, 1);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].typeLabel, "List Files Of &Type:");
}

TEST_F(CommonDialogs, ColorDialogStartsFromTheColourAndKeepsItOnCancel) {
    COLORREF custom[16] = {};
    // Sixteen greys from 255 down in steps of 16; the last is 255 - 16 * 15 = 15, which the check
    // on custom[15] relies on.
    for (int i = 0; i < 16; ++i) custom[i] = RGB(static_cast<BYTE>(255 - 16 * i), static_cast<BYTE>(255 - 16 * i), static_cast<BYTE>(255 - 16 * i));
    CHOOSECOLORA cc;
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    presenter_->answerColor(RGB(10, 20, 30));
    ASSERT_TRUE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(presenter_->colorRequests()[0].initial, RGB(1, 2, 3));
    EXPECT_EQ(presenter_->colorRequests()[0].custom[15], RGB(15, 15, 15));
    presenter_->cancelColor();
    EXPECT_FALSE(ChooseColorA(&cc));
    // The cancel leaves the colour of the earlier answer in place.
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
}

TEST_F(CommonDialogs, FontDialogFillsTheLogFont) {
    LOGFONTA lf;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = -16;  // 12 points
    lf.lfWeight = 700;
    CHOOSEFONTA cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    FontChoice chosen;
    chosen.face = "Courier New";
    chosen.pointSizeTenths = 100;
    chosen.weight = 400;
    chosen.italic = true;
    chosen.underline = true;
    chosen.color = RGB(255, 0, 0);
    presenter_->answerFont(chosen);
    ASSERT_TRUE(ChooseFontA(&cf));
    const FontDialogRequest& r = presenter_->fontRequests()[0];
    EXPECT_EQ(r.initial.face, "Arial");
    // Tenths of a point: 16 pixels at 96 dots per inch are 16 * 72 / 96 = 12 points, hence 120.
    EXPECT_EQ(r.initial.pointSizeTenths, 120);
    EXPECT_EQ(r.initial.weight, 700);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    // 10 * 96 / 72 is 13.33, rounded to 13; the minus sign marks a character height rather than a
    // cell height.
    EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 dots per inch
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(cf.iPointSize, 100);
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
    // Weight 400 gives the regular bit and italic its own; underline and colour have no bit here.
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | REGULAR_FONTTYPE | ITALIC_FONTTYPE);
    cf.Flags = CF_LIMITSIZE;
    cf.nSizeMin = 10;
    cf.nSizeMax = 8;
    // No answer is queued, so the error code is what shows that the limits were refused and the
    // dialog not merely cancelled.
    EXPECT_FALSE(ChooseFontA(&cf));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_MAXLESSTHANMIN);
}

std::string g_initialSelection;
// TRUE in wParam says that lParam is a path string and not an item list. The string is global so
// that it outlives the message, and it must be set before the browser is opened.
int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED)
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(g_initialSelection.c_str()));
    (void)data;
    return 0;
}

TEST_F(CommonDialogs, FolderBrowserOpensOnTheCallbacksChoiceAndGivesAPath) {
    g_initialSelection = windowsForm(folder_);
    char display[MAX_PATH] = {};
    BROWSEINFOA bi;
    bi.lpszTitle = "Select Folder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = browseCallback;
    bi.pszDisplayName = display;
    presenter_->answerFolder(folder_ + "/sub");
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, 0u);
    // The callback chose the folder in Windows form, and the presenter gets it mapped back to the
    // host's form.
    EXPECT_EQ(presenter_->folderRequests()[0].folder, folder_);
    EXPECT_EQ(presenter_->folderRequests()[0].title, "Select Folder");
    EXPECT_STREQ(display, "sub");
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
    EXPECT_EQ(std::string(path), windowsForm(folder_ + "/sub"));
    ILFree(pidl);
    // Once freed, the item list no longer yields a path: the call fails and empties the buffer, so
    // the earlier path does not linger there.
    EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));
    EXPECT_STREQ(path, "");
    presenter_->cancelFolder();
    EXPECT_EQ(SHBrowseForFolderA(&bi), 0u);
}

}  // namespace
