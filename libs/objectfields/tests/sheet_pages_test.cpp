// The sectioned notes page on a small sheet of its own, and the list box helpers of the pages.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/long_texts.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/notes_form.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "shared/pagefocus/page_focus.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSectionCombo = 92, kSectionEdit = 450;

// The roles' description and area of responsibility, as a roles sheet would hand them over.
constexpr const char* kStoredNote = "<Notes><Note-1>duties</Note-1><Note0>area</Note0></Notes>";

PropertySheetState& TestSheet() {
    static PropertySheetState state;
    return state;
}
HGLOBAL& TestSheetNotes() {
    static HGLOBAL notes = 0;
    return notes;
}

INT_PTR TestGeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) SendMessageA(GetParent(page), 1182, 1, 0);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void MakeTestPages(HWND sheet, LPARAM) {
    HGLOBAL notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 293);
    auto* b = static_cast<uint8_t*>(GlobalLock(notes));
    bytes::store_text(b, 0, 36, "Clerk");
    const HGLOBAL text = NewTextBlock(kStoredNote);
    bytes::store_u32(b, 261, text);
    bytes::store_i32(b, 265, static_cast<int32_t>(std::string(kStoredNote).size()));
    bytes::store_i32(b, 273, 2);
    bytes::store_i32(b, 281, 12);
    GlobalUnlock(notes);
    TestSheet().notes = notes;
    TestSheetNotes() = notes;
    TestSheet().sheet = sheet;
    CreatePropertySheetPage(TestSheet(), 0, "TESTGENERAL", TestGeneralPageProc, 0);
    CreatePropertySheetPage(TestSheet(), 1, "TABHUMRESNOTES", SectionNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, notes)));
}

INT_PTR TestSheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(TestSheet(), sheet, message, wParam, lParam);
}

const PropertySheetDefinition kTestSheet = {
    .templateName = "TESTSHEET", .caption = "Roles", .kind = 12, .pageCount = 2, .makePages = MakeTestPages};

class SheetPagesTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        callFields(0);  // binds the library to the host window
        WNDCLASSA wc;
        wc.lpfnWndProc = NFormWndProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = "NFormClass";
        RegisterClassA(&wc);
        static const DialogItem general[] = {{.id = kSectionEdit, .kind = "Edit", .x = 7, .y = 7, .cx = 100, .cy = 12}};
        DialogTemplate page;
        page.style = WS_CHILD | DS_CONTROL;
        page.items = general;
        page.count = std::size(general);
        page.x = 3;
        page.y = 16;
        page.cx = 324;
        page.cy = 216;
        RegisterDialogTemplate(FieldsModule().instance, "TESTGENERAL", page);
        RegisterNotesPageTemplates();
    }
    void TearDown() override {
        UnregisterClassA("NFormClass", 0);
        FieldsFixture::TearDown();
    }
    std::string blockText() const {
        const auto* b = static_cast<const uint8_t*>(GlobalLock(TestSheetNotes()));
        const HGLOBAL text = bytes::load_u32(b, 261);
        GlobalUnlock(TestSheetNotes());
        return text ? BlockText(text) : std::string();
    }
};

TEST_F(SheetPagesTest, SectionedNotes_EachSectionKeepsItsTextAcrossSwitches) {
    std::string first, second, back, entries, joined;
    presenter_->onDialog("TESTSHEET", [&](HWND sheet) {
        TypeInto(TestSheet().pages[0], kSectionEdit, "x");  // opens the tabs
        SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, 1, 0);
        HWND notes = TestSheet().pages[1];
        for (int i = 0; i < 2; ++i) {
            char text[64] = {};
            SendDlgItemMessageA(notes, kSectionCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            if (i) entries += "|";
            entries += text;
        }
        first = ItemTextOf(notes, kSectionEdit);
        SetDlgItemTextA(notes, kSectionEdit, "  new duties  ");
        ChooseComboEntry(notes, kSectionCombo, 1);
        second = ItemTextOf(notes, kSectionEdit);
        ChooseComboEntry(notes, kSectionCombo, 0);
        back = ItemTextOf(notes, kSectionEdit);
        int result = 1;
        SendMessageA(notes, 1174, 0, reinterpret_cast<LPARAM>(&result));
        joined = blockText();
        EndDialog(sheet, 0);
    });
    RunPropertySheet(TestSheet(), kTestSheet, frame_, TestSheetProc, 0);
    EXPECT_EQ(first, "duties");
    EXPECT_EQ(second, "area");
    EXPECT_EQ(back, "new duties");
    EXPECT_EQ(entries, "Description|Area of Responsibility");
    EXPECT_EQ(joined, "<Notes><Note-1>new duties</Note-1><Note0>area</Note0></Notes>");
    // Ended from outside its own close, the sheet still gives back its notes block.
    EXPECT_EQ(TestSheet().notes, 0u);
    TestSheetNotes() = 0;
}

INT_PTR ListTestDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class ListUtilitiesTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        static const DialogItem items[] = {
            {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY},
            {.id = 410, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY},
            {.id = 30, .kind = "ComboBox", .style = CBS_DROPDOWNLIST, .cx = 10, .cy = 40},
            {.id = 31, .kind = "ComboBox", .style = CBS_DROPDOWNLIST, .cx = 10, .cy = 40},
        };
        DialogTemplate tpl{};
        tpl.caption = "Lists";
        tpl.items = items;
        tpl.count = std::size(items);
        dialog_ = CreateDialogIndirectParamA(0, &tpl, frame_, ListTestDialogProc, 0);
        ASSERT_NE(dialog_, 0u);
        callFields(0);
        namespace p = records::procedure_table;
        records::RecordBuffer goal(p::size);
        goal.set(p::key, 30);
        goal.set(p::name, "Growth");
        goal.set(p::kind, uint8_t{4});
        addRecord(78, goal);
    }
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        FieldsFixture::TearDown();
    }
    // Entries as the fillers list them: the stored name, blank-padded to 35 characters.
    void add(int list, const std::string& name, int32_t key) {
        std::string text = name;
        text.resize(35, ' ');
        const LRESULT at = SendDlgItemMessageA(dialog_, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendDlgItemMessageA(dialog_, list, LB_SETITEMDATA, static_cast<WPARAM>(at), key);
    }
    int count(int list) { return static_cast<int>(SendDlgItemMessageA(dialog_, list, LB_GETCOUNT, 0, 0)); }
    HWND dialog_ = 0;
};

TEST_F(ListUtilitiesTest, MoveListSelection) {
    struct Case {
        bool alreadyInTarget;
        bool selected;
        int sourceAfter, targetAfter;
    };
    const Case cases[] = {{false, true, 1, 1}, {true, true, 1, 1}, {false, false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alreadyInTarget) + std::to_string(c.selected));
        SendDlgItemMessageA(dialog_, 401, LB_RESETCONTENT, 0, 0);
        SendDlgItemMessageA(dialog_, 410, LB_RESETCONTENT, 0, 0);
        add(401, "Growth", 30);
        add(401, "Margin", 31);
        if (c.alreadyInTarget) add(410, "Growth", 30);
        if (c.selected) SendDlgItemMessageA(dialog_, 401, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Growth"));
        MoveListSelection(dialog_, 401, 410, 78);
        EXPECT_EQ(count(401), c.sourceAfter);
        EXPECT_EQ(count(410), c.targetAfter);
        if (c.targetAfter == 1) {
            EXPECT_EQ(SendDlgItemMessageA(dialog_, 410, LB_GETITEMDATA, 0, 0), 30);
            EXPECT_EQ(SendDlgItemMessageA(dialog_, 401, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Growth")), LB_ERR);
        }
    }
}

// The control never drops narrower than itself, so an empty box (width 0) drops at its own width.
TEST_F(ListUtilitiesTest, SetComboDroppedWidth_WidestEntry_ZeroWhenEmpty) {
    RECT own{};
    GetWindowRect(GetDlgItem(dialog_, 30), &own);
    SetComboDroppedWidth(dialog_, 30);
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 30, CB_GETDROPPEDWIDTH, 0, 0), own.right - own.left);
    SendDlgItemMessageA(dialog_, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("abcdefghij"));
    SetComboDroppedWidth(dialog_, 31);
    const LRESULT narrow = SendDlgItemMessageA(dialog_, 31, CB_GETDROPPEDWIDTH, 0, 0);
    SendDlgItemMessageA(dialog_, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("abcdefghij abcdefghij abcdefghij   "));
    SetComboDroppedWidth(dialog_, 31);
    const LRESULT wide = SendDlgItemMessageA(dialog_, 31, CB_GETDROPPEDWIDTH, 0, 0);
    EXPECT_GT(narrow, own.right - own.left);
    EXPECT_GT(wide, 2 * narrow);
}

// A page's focus list keeps room for the empty entry after its last one: 49 controls at most, the
// statics left out. Focus moved into a page where nothing can take it goes nowhere going forward,
// to the first control going back, and looks at no entry past the last.
TEST_F(ListUtilitiesTest, PageFocusList_49ControlsAtMost_NothingReachableForwardClearsTheFocus) {
    std::vector<DialogItem> items;
    for (int i = 0; i < 55; ++i) {
        items.push_back({.id = 1000 + i, .kind = "Edit", .x = 0, .y = 12 * i, .cx = 40, .cy = 10});
        items.push_back({.id = 2000 + i, .kind = "Static", .caption = "s", .x = 50, .y = 12 * i, .cx = 40, .cy = 10});
    }
    DialogTemplate tpl{};
    tpl.caption = "Many";
    tpl.items = items.data();
    tpl.count = items.size();
    HWND page = CreateDialogIndirectParamA(0, &tpl, frame_, ListTestDialogProc, 0);
    ASSERT_NE(page, 0u);
    ShowWindow(page, SW_SHOW);
    const PageFocusList list = BuildPageFocusList(page);
    ASSERT_EQ(list.size(), 49u);
    EXPECT_EQ(list.front().control, GetDlgItem(page, 1000));
    EXPECT_EQ(list.back().control, GetDlgItem(page, 1048));

    for (int i = 0; i < 55; ++i) EnableWindow(GetDlgItem(page, 1000 + i), FALSE);
    SetFocus(GetDlgItem(dialog_, 401));
    // A copy holds no room beyond its last entry, so a look past it is an overflow the sanitizer sees.
    const PageFocusList tight(list);
    FocusIntoPage(tight, 0, false, true);
    EXPECT_EQ(GetFocus(), HWND{0});
    FocusIntoPage(tight, 0, true, true);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 1000));
    DestroyWindow(page);
}

// The notes page of a sheet names the object as the sheet's first page has taken it: a new object's
// name typed there, before anything is saved.
class NotesPageNameTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // The work performers' base class and a procedure type, which a new object takes.
        std::vector<uint8_t> base(112, 0);
        bytes::store_i32(base.data(), 0, 1);
        bytes::store_padded(base.data(), 4, 36, "WorkPerformerObject");
        base[62] = 1;
        ASSERT_EQ(addOrgRecord(88, base), 0);
        namespace code = records::classification_record;
        records::RecordBuffer type(code::size);
        type.set(code::kind, uint8_t{13});
        type.set(code::key, 77);
        type.set(code::name, std::string("Manual"));
        addRecord(6, type);
    }
};

TEST_F(NotesPageNameTest, NewObject_NotesPageShowsTheNameTyped) {
    const struct {
        int32_t code, second;
        const char* sheetTemplate;
        int nameEdit, notesTab;
    } cases[] = {
        {21, 0, "ORGUSAMPLE", 450, 2},       // organisation unit
        {36, 0, "WORKPERFSAMPLE", 450, 3},   // work performer
        {19, 3, "PROCEDSAMPLE", 733, 1},     // procedure
        {12, 0, "HUMRESSAMPLE", 450, 1},     // roles, with the first currency and calendar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheetTemplate);
        std::string shown = "(no notes page)";
        presenter_->onDialog(c.sheetTemplate, [&](HWND sheet) {
            HWND general = 0, notes = 0;
            for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
                char form[40] = {};
                if (GetDlgItem(w, 9002)) GetClassNameA(GetDlgItem(w, 9002), form, sizeof form);
                if (std::string(form) == "NFormClass") notes = w;
                else if (IsWindowVisible(w) && GetDlgItem(w, c.nameEdit)) general = w;
            }
            ASSERT_NE(general, HWND{0});
            TypeInto(general, c.nameEdit, "Harbour");
            if (c.code == 12) {
                ChooseComboEntry(general, 631, 0);
                ChooseComboEntry(general, 1010, 0);
            }
            SendMessageA(GetDlgItem(sheet, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(c.notesTab), 0);
            if (notes && IsWindowVisible(notes)) {
                char text[64] = {};
                GetDlgItemTextA(notes, 1005, text, sizeof text);
                shown = text;
            }
            SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(c.code, 0, c.second);
        EXPECT_EQ(shown, "Harbour");
        EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
        presenter_->clear();
    }
}

}  // namespace
