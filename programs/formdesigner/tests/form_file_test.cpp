// The form file: objects with their fonts and group text written and read back, the code page at
// the end and the locale checks, and damaged files refused with the file left as it was.
#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "programs/formdesigner/form_locale.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

using FormFileTest = PanelcraftTest;

// Creates one object per toolbox id and checks its starting font, its group information and its
// property 103. Each assertion prints the tool id, since the loop would otherwise hide which case
// failed.
TEST_F(FormFileTest, NewObjects_TextBearingGetMsShellDlg18_OthersTheKitDefault) {
    struct Case {
        UINT tool;
        bool designerFont;
    };
    // The order of this table is part of the test: objects are added to the view in turn, and the
    // checks after the loop pick them by position. Index 1 is tool 60472 and index 17 is tool
    // 32779, so a new case belongs at the end.
    const Case cases[] = {{60450, false}, {60472, false}, {60473, false}, {60478, false}, {60471, false},
                          {60448, true},  {60451, true},  {60462, false}, {60454, true},  {60466, true},
                          {60460, true},  {60461, true},  {60467, true},  {60453, true},  {60468, true},
                          {60464, false}, {60465, false}, {32779, true},  {60469, false}};
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    for (const Case& c : cases) {
        CHyperOb* object = view->CreateFormObject(c.tool, RECT{0, 0, 40, 20});
        ASSERT_NE(nullptr, object) << c.tool;
        // Every object's group information carries the extra text.
        EXPECT_TRUE(object->GroupInfo()->IsKindOf(RUNTIME_CLASS(CXGroupInfo))) << c.tool;
        CPropList props;
        object->GetPropList(props);
        EXPECT_TRUE(std::any_of(props.begin(), props.end(), [](const auto& p) { return p->id == 103; })) << c.tool;
        // The comparison is exact and case-sensitive, including the capital H in "SHell". It works
        // both ways: a case marked false fails if its object does get this face.
        EXPECT_EQ(c.designerFont, std::strcmp(object->m_font.lf.lfFaceName, "MS SHell Dlg") == 0) << c.tool;
        if (c.designerFont) {
            // A positive lfHeight asks GDI for a cell height, a negative one for a character
            // height, so the sign matters here as well as the size. Weight 400 is FW_NORMAL and
            // character set 1 is DEFAULT_CHARSET.
            EXPECT_EQ(18, object->m_font.lf.lfHeight);
            EXPECT_EQ(400, object->m_font.lf.lfWeight);
            EXPECT_EQ(1, object->m_font.lf.lfCharSet);
        }
    }
    EXPECT_STREQ("CXPolyLine", view->Objects()[1]->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(CString("ViewHolder1"), view->Objects()[17]->GetCode());
    // A point list the kit cannot make a polyline of gives none.
    const std::vector<POINT> one{{1, 1}};
    EXPECT_EQ(nullptr, view->NewPolyOb(one));
}

TEST_F(FormFileTest, DummyStringAndObjectsSurviveSaveAndReopen) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CHyperOb* button = view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    CPropList props;
    button->GetPropList(props);
    // Borrowed from an element that props holds, so props has to stay in scope for as long as
    // dummy is used.
    CProp* dummy = nullptr;
    for (auto& p : props)
        if (p->id == 103) dummy = p.get();
    ASSERT_NE(nullptr, dummy);
    EXPECT_EQ(CString("DummyString"), dummy->name);
    EXPECT_EQ(27650, dummy->controlId);
    EXPECT_EQ(3, dummy->kind);
    // The text is set on the property alone and the document is saved straight after. The check
    // after reopening therefore also covers the way from the property into the object's group
    // information.
    dummy->SetText("kept text");
    const std::string path = file("dummy.pnq");
    ASSERT_TRUE(ActiveDocument()->DoSave(path.c_str()));
    Restart();
    // The quotes keep a path with spaces together as one command line argument. The view and
    // objects are fetched anew below, as the earlier pointers belong to the run before Restart.
    ASSERT_TRUE(Start("\"" + path + "\""));
    CPanelcraftView* reopened = ViewOf(ActiveDocument());
    ASSERT_EQ(1u, reopened->Objects().size());
    CHyperOb* read = reopened->Objects()[0];
    EXPECT_STREQ("CXBtnRte", read->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(CString("Button1"), read->GetCode());
    EXPECT_EQ(90, read->GetRect().right);
    ASSERT_TRUE(read->GroupInfo()->IsKindOf(RUNTIME_CLASS(CXGroupInfo)));
    EXPECT_EQ(CString("kept text"), static_cast<CXGroupInfo*>(read->GroupInfo())->m_text);
}

TEST_F(FormFileTest, TheFileIsTheFrameSectionThenTheViewSectionEndingInTheCodePage) {
    const std::string bytes = Bytes(SavedForm("layout.pnq", 932));
    // The frame object's name first, as a length-prefixed text.
    ASSERT_GT(bytes.size(), 16u);
    // 11 is the length of "PanelcraftN", held in a single byte, so the name itself starts at
    // offset 1.
    EXPECT_EQ(11, bytes[0]);
    EXPECT_EQ("PanelcraftN", bytes.substr(1, 11));
    EXPECT_NE(std::string::npos, bytes.find("CXFrameOb"));
    EXPECT_NE(std::string::npos, bytes.find("CXViewOb"));
    // The code page is the last four bytes of the file, which is what lets the locale tests
    // replace it or cut it off without parsing the rest.
    EXPECT_EQ(932, Int32At(bytes, bytes.size() - 4));
}

struct LocaleCase {
    const char* name;
    int savedCodePage;  // 0: an old form without the code page
    int systemCodePage;
    int dialogChoice;  // -1: no dialog expected; 0 Latin, 1 system
    const char* warning;  // null: none
    bool writable;
};

class LocaleTest : public PanelcraftTest, public ::testing::WithParamInterface<LocaleCase> {};

// Patches the code page of a saved form, opens it under a chosen system code page, then checks the
// dialog, the warning, the write permission and what a save does to the file.
TEST_P(LocaleTest, OpeningAFormChecksItsCodePage) {
    const LocaleCase& c = GetParam();
    std::string path = SavedForm("locale.pnq", 1252);
    std::string bytes = Bytes(path);
    if (c.savedCodePage == 0) {
        // Dropping the last four bytes gives a form that ends where the code page would begin, as
        // an old one does.
        bytes.resize(bytes.size() - 4);
    } else {
        const int32_t value = c.savedCodePage;
        std::memcpy(bytes.data() + bytes.size() - 4, &value, 4);
    }
    WriteBytes(path, bytes);
    std::vector<std::string> escapeLeftOpen;
    // The handler has to be in place before Start, because the form is opened from the command
    // line and the dialog runs inside that call. It collects the explanatory text twice, before
    // and after the choice is made.
    presenter_->onDialog("#138", [&](HWND dialog) {
        char text[512] = {};
        GetDlgItemTextA(dialog, 1006, text, sizeof text);
        escapeLeftOpen.emplace_back(text);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // Escape
        // Cancel must leave the dialog standing, so the user can get past it only by making a
        // choice and pressing OK.
        EXPECT_TRUE(IsWindow(dialog));
        if (c.dialogChoice == 1) SendMessageA(GetDlgItem(dialog, 1003), BM_CLICK, 0, 0);
        GetDlgItemTextA(dialog, 1006, text, sizeof text);
        escapeLeftOpen.emplace_back(text);
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    // Set before Start because opening compares the file's code page with this one.
    SetActiveCodePage(static_cast<UINT>(c.systemCodePage));
    ASSERT_TRUE(Start("\"" + path + "\""));
    const std::vector<std::string>& dialogs = presenter_->dialogsShown();
    EXPECT_EQ(c.dialogChoice >= 0, std::find(dialogs.begin(), dialogs.end(), "#138") != dialogs.end());
    if (c.dialogChoice >= 0) {
        ASSERT_EQ(2u, escapeLeftOpen.size());
        // Read before any click, so this is the Latin text for both choices: Latin is what the
        // dialog starts with.
        EXPECT_EQ("The default locale is Latin Locale - US, Western Europe -If you choose this option, the document "
                  "will be opened as read only document and changes can not be saved",
                  escapeLeftOpen[0]);
        if (c.dialogChoice == 1) {
            EXPECT_EQ("Your Current Locale is Japanese. If you choose this option, the document will be opened normally, "
                      "Latin Locale - US, Western Europe - data will not be affected.",
                      escapeLeftOpen[1]);
        }
    }
    if (c.warning) {
        ASSERT_EQ(1u, presenter_->boxes().size());
        EXPECT_EQ(c.warning, presenter_->boxes()[0].text);
        EXPECT_EQ("Warning", presenter_->boxes()[0].caption);
    } else {
        EXPECT_TRUE(BoxTexts().empty());
    }
    EXPECT_EQ(c.writable, Enabled(57603)) << c.name;
    EXPECT_EQ(c.writable, Enabled(57604)) << c.name;
    EXPECT_EQ(c.writable, ActiveDocument()->m_writable == TRUE);
    // Opening never writes the file.
    EXPECT_EQ(bytes, Bytes(path));
    // A save writes the code page when the form may be written, and nothing otherwise.
    const BOOL saved = ActiveDocument()->OnSaveDocument(path.c_str());
    EXPECT_EQ(c.writable, saved == TRUE);
    if (c.writable) {
        // For "old at 932, system" the file had no code page when opened; after this save it ends
        // in 932.
        EXPECT_EQ(c.systemCodePage, Int32At(Bytes(path), Bytes(path).size() - 4));
    } else {
        EXPECT_EQ(bytes, Bytes(path));
    }
}

const char kJapaneseWarning[] =
    "The saved locale in this document is Latin Locale - US, Western Europe - but your system locale is Japanese. The "
    "document will open as read only, changes can not be saved and data may not be displayed correctly.";
const char kUnknownWarning[] =
    "The saved locale in this document is unknown  but your system locale is Latin Locale - US, Western Europe -. The "
    "document will open as read only, changes can not be saved and data may not be displayed correctly.";

// The dialog is expected only for an old form under a system code page other than 1252. Choosing
// Latin there ends like a saved 1252 at 932, with the same warning and read-only; choosing the
// system locale opens the form normally.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleTest,
    ::testing::Values(LocaleCase{"1252 at 932", 1252, 932, -1, kJapaneseWarning, false},
                      LocaleCase{"874 at 1252", 874, 1252, -1, kUnknownWarning, false},
                      LocaleCase{"same", 1252, 1252, -1, nullptr, true},
                      LocaleCase{"old at 1252", 0, 1252, -1, nullptr, true},
                      LocaleCase{"old at 932, Latin", 0, 932, 0, kJapaneseWarning, false},
                      LocaleCase{"old at 932, system", 0, 932, 1, nullptr, true}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "old at 932, Latin" becomes
        // "old_at_932__Latin". Two names that differ only in punctuation would collide.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(FormLocale, NamesByCodePage_UnknownKeepsTheBuffer) {
    SetActiveCodePage(936);
    // Code page 0 stands for the system one, here 936. The next call depends on this one: 874 has
    // no name, so the text left in the buffer is expected again, and moving the Arabic call
    // between them would change the result.
    EXPECT_STREQ("Chinese - PRC, Singapore -", LocaleNameForCodePage(0));
    EXPECT_STREQ("Chinese - PRC, Singapore -", LocaleNameForCodePage(874));
    EXPECT_STREQ("Arabic", LocaleNameForCodePage(1256));
    // The active code page outlives this test, so it is put back to 1252 for those that follow.
    SetActiveCodePage(1252);
}

struct DamageCase {
    const char* name;
    std::string (*damage)(const std::string& bytes);
};

std::string Truncated(const std::string& b) { return b.substr(0, b.size() * 2 / 3); }
std::string CountPastTheEnd(const std::string& b) {
    // The object count is the 16-bit value before the first object record's 32-bit 0.
    std::string d = b;
    // Steps back 12 bytes from the class name, so a name found at 500 puts the count at 488. The
    // saved form must contain a CXBtnRte object, and a change to the record layout has to be
    // followed here.
    const size_t at = d.find("CXBtnRte") - 2 - 2 - 2 - 4 - 2;  // class tag, schema, name length, marker, count
    // Low byte first, the two bytes make 0x7FFF, a count of 32767 objects.
    d[at] = static_cast<char>(0xFF);
    d[at + 1] = 0x7F;
    return d;
}
std::string UnknownKind(const std::string& b) {
    std::string d = b;
    // The replacement is also eight letters long, so the stored name length stays right and only
    // the class lookup can fail.
    d.replace(d.find("CXBtnRte"), 8, "CXBtnRtz");
    return d;
}
// The length is written in its escaped form: FF says a 16-bit length follows, FFFF says a 32-bit
// one follows, and the last four bytes are that length. They replace the single length byte, which
// substr(1) drops.
std::string TextPastTheEnd(const std::string& b) {
    // The frame object's name claims 0x7FFFFFFF bytes.
    return std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + b.substr(1);
}
// Starts like a zip archive. Taken as a name length, 'P' is 80, while the whole text is 22 bytes.
std::string Foreign(const std::string&) { return "PK\x03\x04 not a form at all"; }

class DamagedFormTest : public PanelcraftTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFormTest, IsRefusedWithAClearMessage_NothingOpened_FileUnchanged) {
    const std::string path = SavedForm("bad.pnq");
    const std::string damaged = GetParam().damage(Bytes(path));
    WriteBytes(path, damaged);
    // Started without a path so that the document count is taken before the damaged form is tried.
    ASSERT_TRUE(Start());
    const size_t before = Documents().size();
    EXPECT_EQ(nullptr, app().OpenDocumentFile(path.c_str()));
    EXPECT_EQ(before, Documents().size());
    ASSERT_EQ(1u, presenter_->boxes().size());
    // Only the word "damaged" is required, so the rest of the message can be reworded freely.
    EXPECT_NE(std::string::npos, presenter_->boxes()[0].text.find("damaged")) << presenter_->boxes()[0].text;
    EXPECT_EQ(damaged, Bytes(path));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFormTest,
                         ::testing::Values(DamageCase{"Truncated", Truncated}, DamageCase{"CountPastTheEnd", CountPastTheEnd},
                                           DamageCase{"UnknownKind", UnknownKind},
                                           DamageCase{"TextPastTheEnd", TextPastTheEnd}, DamageCase{"Foreign", Foreign}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
