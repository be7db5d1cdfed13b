// The code page checks: a model of another code page opens read-only, the locale names, the
// Locales Option question for files without a code page, and the code page of a model XML file.
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/code_page.h"
#include "programs/umlmodeller/main_frame.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"

namespace {

using CodePageTest = ClassoraTest;

// The dash before "but" belongs to the locale name, which ends in one; see LocaleNames.
constexpr const char* kJapaneseWarning =
    "The saved locale in this document is Latin Locale - US, Western Europe - but your system locale is Japanese. The "
    "document will open as read only, changes can not be saved and data may not be displayed correctly.";

bool MenuItemGrey(CKorApp& app, UINT id) {
    const UINT state = GetMenuState(GetMenu(app.m_pMainWnd->GetSafeHwnd()), id, MF_BYCOMMAND);
    // GetMenuState answers 0xFFFFFFFF for a missing item, and that value has the grey bit set too.
    // Without the first test an absent item would pass as grey.
    return state != 0xFFFFFFFFu && (state & MF_GRAYED) != 0;
}

TEST_F(CodePageTest, Latin1252ModelOnA932System_OpensReadOnly_SaveGreyAndRefused_NoQuestionOnClose) {
    Start();
    DrawClassesAndNote();
    const std::string saved = SaveAs("latin.kmd");
    // The file was saved under 1252, so switching only now makes its code page differ from the
    // system's.
    SetActiveCodePage(932);
    ASSERT_EQ(Open(file("latin.kmd")), 1);
    ASSERT_EQ(Messages(), std::vector<std::string>{kJapaneseWarning});
    EXPECT_EQ(presenter_->boxes().back().caption, "Warning");
    EXPECT_FALSE(app().m_bWritable);
    EXPECT_EQ(app().m_nCodePage, 1252);
    EXPECT_TRUE(MenuItemGrey(app(), 57603));
    EXPECT_TRUE(MenuItemGrey(app(), 57604));
    CToolBar& bar = app().MainFrame()->m_wndToolBar;
    EXPECT_EQ(bar.GetButtonState(bar.CommandToIndex(57603)) & TBSTATE_ENABLED, 0u);

    // Neither the command nor a direct call writes the file.
    presenter_->clear();
    // SendMessage returns after the command has been handled, so any write would already show in
    // the comparison below.
    app().m_pMainWnd->SendMessage(WM_COMMAND, 57603, 0);
    EXPECT_EQ(app().SaveModelFile(), 0);
    EXPECT_EQ(Bytes(file("latin.kmd")), saved);
    // 7 is IDNO, the value a user's No would give, returned here without a box being shown.
    EXPECT_EQ(app().CloseModel(TRUE), 7);
    EXPECT_TRUE(BoxTexts().empty()) << "no Save changes for a read-only model";

    // A new model is writable again.
    app().NewDefaultModel();
    // The active code page is still 932, so it was the opened file that made the model read-only,
    // not the system setting alone.
    EXPECT_TRUE(app().m_bWritable);
    EXPECT_FALSE(MenuItemGrey(app(), 57603));
}

TEST_F(CodePageTest, LocaleNames) {
    EXPECT_STREQ(GetLocaleName(1250), "Unknown ");
    EXPECT_STREQ(GetLocaleName(932), "Japanese");
    EXPECT_STREQ(GetLocaleName(950), "Chinese - Taiwan; Hong Kong SAR, PRC -");
    // 0 asks for the active code page, which is 1252 from SetUp here, then 1256 and 1251 below.
    // The trailing space of "Unknown " is part of the name and is compared too.
    EXPECT_STREQ(GetLocaleName(0), "Latin Locale - US, Western Europe -");
    SetActiveCodePage(1256);
    EXPECT_STREQ(GetLocaleName(0), "Arabic");
    SetActiveCodePage(1251);
    EXPECT_STREQ(GetLocaleName(0), "Unknown ");
}

TEST_F(CodePageTest, UnknownSystemCodePage_IsNamedUnknownInTheWarning) {
    Start();
    SaveAs("m.kmd");
    SetActiveCodePage(1250);
    ASSERT_EQ(Open(file("m.kmd")), 1);
    ASSERT_EQ(Messages().size(), 1u);
    // The space before the full stop comes from the end of the name "Unknown ".
    EXPECT_NE(Messages()[0].find("but your system locale is Unknown . The document"), std::string::npos);
}

TEST_F(CodePageTest, FileWithoutCodePage_OnA932System_AsksForTheLocale) {
    Start();
    std::string bytes = SaveAs("m.kmd");
    // The code page is the last int32 of a saved file, so cutting four bytes leaves a model that
    // names none.
    bytes.erase(bytes.size() - 4);
    WriteWholeFile(file("old.kmd"), bytes);
    SetActiveCodePage(932);
    struct Case {
        UINT button;
        int codePage;
        bool writable;
    };
    // Button 1007 keeps the system's 932 and leaves the model writable; 1006 takes 1252, which
    // differs from the system, and makes it read-only.
    for (const Case& c : {Case{1007, 932, true}, Case{1006, 1252, false}}) {
        SCOPED_TRACE(c.button);
        std::string explanation;
        // The handler is registered before Open because the dialog runs inside that call. The text
        // is read after the click, since it depends on the chosen button, and is kept in
        // explanation because the dialog is gone when Open returns.
        presenter_->onDialog("#228", [&](HWND dialog) {
            SendMessageA(GetDlgItem(dialog, static_cast<int>(c.button)), BM_CLICK, 0, 0);
            char text[400] = {};
            GetDlgItemTextA(dialog, 1132, text, sizeof text);
            explanation = text;
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // Escape does not end it
            ASSERT_TRUE(IsWindow(dialog));
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(Open(file("old.kmd")), 1);
        EXPECT_EQ(app().m_nCodePage, c.codePage);
        EXPECT_EQ(app().m_bWritable, c.writable);
        // The Latin name brings its own closing dash, hence "Europe -If" without a space in the
        // second text.
        if (c.button == 1007)
            EXPECT_EQ(explanation, "Your Current Locale is Japanese. If you choose this option, the document will be "
                                   "opened normally, Latin Locale - US, Western Europe - data will not be affected.");
        else
            EXPECT_EQ(explanation, "The default locale is Latin Locale - US, Western Europe -If you choose this option, "
                                   "the document will be opened as read only document and changes can not be saved");
    }
}

// The answer is 0 whenever no number can be read, whether the attribute, its digits or the whole
// file is missing. The two cut-off cases are not well-formed XML, yet the digits present still
// count: 125 comes from a value that ends before its closing quote.
TEST_F(CodePageTest, ReadXmlCodePage) {
    struct Case {
        const char* name;
        std::string content;
        int expected;
    };
    const Case cases[] = {
        {"1252", "<?xml version=\"1.0\"?><Model CodePage=\"1252\" Version_no=\"6\"/>", 1252},
        {"932", "<Model FileName=\"a\" CodePage=\"932\"/>", 932},
        {"not a number", "<Model CodePage=\"abc\"/>", 0},
        {"absent", "<Model Version_no=\"6\"/>", 0},
        {"empty file", "", 0},
        {"ends inside the value", "<Model CodePage=\"125", 125},
        {"ends right after the attribute", "<Model CodePage=\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("m.xml", c.content);
        EXPECT_EQ(ReadXmlCodePage(file("m.xml").c_str()), c.expected);
        // Windows refuses to delete a file while a handle without delete sharing is open, so
        // success shows that the reader closed it, even for empty and cut-off content.
        EXPECT_TRUE(DeleteFileA(file("m.xml").c_str())) << "no handle left";
    }
    EXPECT_EQ(ReadXmlCodePage(file("none.xml").c_str()), 0);
}

}  // namespace
