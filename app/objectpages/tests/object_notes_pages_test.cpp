// The Notes tabs: the section slots and how they join into a notes document, the section list by
// page set and editing mode, switching sections without losing text, the phi page's general
// section, and the process document that replaces the former one only once it is stored.
#include "app/objectpages/task/object_notes_pages.h"

#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A notes block (293 bytes) holding `text` (none when empty).
HGLOBAL NotesBlockWith(const std::string& text) {
    // The text handle sits at byte 261 and its length at byte 265. Zero-filling matters, because
    // an empty text skips both stores and so leaves no handle and length 0, which is how a block
    // without notes looks.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 293);
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    if (!text.empty()) {
        HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
        std::memcpy(GlobalLock(t), text.c_str(), text.size() + 1);
        GlobalUnlock(t);
        bytes::store_u32(b, 261, static_cast<uint32_t>(t));
        // The length counts the terminating zero, so "just text" is stored as 10 rather than 9.
        bytes::store_i32(b, 265, static_cast<int32_t>(text.size()) + 1);
    }
    GlobalUnlock(block);
    return block;
}

// The block's text as far as its length says, and the length.
std::pair<std::string, int32_t> NotesOf(HGLOBAL block) {
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    const int32_t length = bytes::load_i32(b, 265);
    const auto text = static_cast<HGLOBAL>(bytes::load_u32(b, 261));
    // The length is tested before the handle, so a block with length 0 reads as empty whatever its
    // handle field holds.
    std::string s = length > 0 && text ? BlockText(text) : "";
    GlobalUnlock(block);
    return {s, length};
}

// The handle is read out of the block and its text freed first, as nothing else here keeps that
// handle once the block is gone.
void FreeNotesBlock(HGLOBAL block) {
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    if (const auto text = static_cast<HGLOBAL>(bytes::load_u32(b, 261))) GlobalFree(text);
    GlobalUnlock(block);
    GlobalFree(block);
}

// Whether the control has the visible style (its page need not be shown).
bool ItemShown(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// A text beyond 511 characters would come back cut, so tests that compare through here must stay
// below that.
std::string ItemText(HWND page, int id) {
    char text[512] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// Reads the entries of combo box 92 in display order, the same order that choose() counts its
// entry numbers in. An error count of -1 simply gives an empty list.
std::vector<std::string> ListEntries(HWND page) {
    std::vector<std::string> entries;
    HWND list = GetDlgItem(page, 92);
    const LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

}  // namespace

// Slot n is written under tag number n - 1, so slot 0 becomes Note-1, slot 2 becomes Note1 and
// slot 7 becomes Note6. Empty slots leave no tag at all.
TEST(NoteSlots, JoinWrapsEachSectionInSlotOrderInsideTheDocumentTags) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> slots;
        const char* joined;
        int32_t length;
    };
    // The expected lengths include the terminating zero and are counted after escaping. In the
    // second case 7 + 7 + 3 + 8 + 8 gives 33 characters, hence 34.
    const Case cases[] = {
        {"general and section 1", {{0, "a<b"}, {2, "x"}}, "<Notes><Note-1>a&lt;b</Note-1><Note1>x</Note1></Notes>", 55},
        {"the last slot only", {{7, "doc"}}, "<Notes><Note6>doc</Note6></Notes>", 34},
        {"every slot empty", {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteSlots slots{};
        for (const auto& [slot, text] : c.slots) SetNoteSlotText(slots, slot, text);
        // The block starts with an old document so that the join has to replace it. With every
        // slot empty, it must bring the length down to 0 rather than leave the old text readable.
        HGLOBAL block = NotesBlockWith("<Notes><Note-1>old</Note-1></Notes>");
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        EXPECT_EQ(JoinNoteSlots(slots, b), 0);
        GlobalUnlock(block);
        const auto [text, length] = NotesOf(block);
        EXPECT_EQ(text, c.joined);
        EXPECT_EQ(length, c.length);
        // Splitting gives the slots back.
        b = static_cast<uint8_t*>(GlobalLock(block));
        NoteSlots back{};
        SplitNoteSlots(b, back);
        GlobalUnlock(block);
        // All eight slots are compared, not just the filled ones, so text that lands in a wrong
        // slot or appears in an empty one is noticed.
        for (int32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(NoteSlotText(back, slot), NoteSlotText(slots, slot)) << slot;
        FreeNoteSlots(back);
        FreeNoteSlots(slots);
        FreeNotesBlock(block);
    }
}

class NotesPageTest : public OrganisationFixture {
protected:
    // The base fixture and its organisation come first, and the templates are registered before
    // open() creates dialogs from them by name. The host window is never shown, which is why
    // ItemShown looks at the style bit instead of asking whether the control is visible on screen.
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetObjectNotesPagesForTest();
        for (const char* name : {"NOTESNEW", "NOTESPHI"}) RegisterObjectNotesTemplate(GetModuleHandle(nullptr), name);
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
    }
    // Pages get message 1176 while their windows still exist, and the notes block is freed only
    // after they are destroyed, since the dialog's working data refers to it. The editing mode is
    // put back to 0 so that it does not carry over into another test.
    void TearDown() override {
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        DestroyWindow(host_);
        if (block_) FreeNotesBlock(block_);
        ResetObjectNotesPagesForTest();
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // Set code, editing mode and notes block are put in place before the dialog is created,
    // because its initialisation already runs inside CreateDialogParamA. Opening a second page
    // frees the former block, so an earlier page must not be validated after that.
    HWND open(int32_t setCode, int32_t mode, const std::string& notes, bool phi = false) {
        ObjectDialogWorkingData().setCode = setCode;
        OrgValues().editingMode = mode;
        if (block_) FreeNotesBlock(block_);
        block_ = NotesBlockWith(notes);
        ObjectDialogWorkingData().notesBlock = block_;
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), phi ? "NOTESPHI" : "NOTESNEW", host_,
                                       phi ? PhiNotesPageDlgProc : NotesPageDlgProc, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        SendMessageA(page, 1177, 0, 0);
        return page;
    }
    // The answer comes back through the pointer in lParam. Starting at -1 tells a page that never
    // answered apart from one that accepted with 0.
    static int send(HWND page, UINT message) {
        int refused = -1;
        SendMessageA(page, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Without it
    // the list would move while the page kept its former section.
    static void choose(HWND page, int entry) {
        SendDlgItemMessageA(page, 92, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, 92)));
    }
    HWND host_ = 0;
    // Owned by the fixture; the working data only borrows the handle.
    HGLOBAL block_ = 0;
    std::vector<HWND> pages_;
};

TEST_F(NotesPageTest, TheSectionListFollowsTheSetAndTheEditingMode) {
    struct Case {
        const char* what;
        int32_t setCode, mode;
        std::vector<std::string> entries;
        bool listShown;
    };
    // A list with a single entry offers no choice, so control 92 and control 286 are expected to
    // be hidden together. In mode 0, set 1 has six entries, set 4 lacks the two conditions, and
    // set 18 is left with the description alone.
    const Case cases[] = {
        {"task, mode 0", 1, 0,
         {"Description", "Documentation", "Process Participant view", "System Design view", "Input Conditions",
          "Exit Conditions"},
         true},
        {"process element, mode 0", 4, 0, {"Description", "Documentation", "Process Participant view", "System Design view"}, true},
        {"task, mode 2", 1, 2, {"Description"}, false},
        {"task, mode 5", 1, 5, {"Description"}, false},
        {"partner interaction", 18, 0, {"Description"}, false},
        {"task, mode 1", 1, 1, {"Fluxten Description", "Documentation"}, true},
        {"task, mode 6", 1, 6, {"Drenn Workflow Description", "Documentation"}, true},
        {"process, mode 4", 9, 4, {"Description", "Purpose Description", "Preconditions Description"}, true},
        {"task, mode 3", 1, 3,
         {"Description", "Process Participant view", "System Design view", "Input Conditions", "Exit Conditions"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND page = open(c.setCode, c.mode, "");
        EXPECT_EQ(ListEntries(page), c.entries);
        EXPECT_EQ(ItemShown(page, 92), c.listShown);
        EXPECT_EQ(ItemShown(page, 286), c.listShown);
        // Only the process set edits its document as a path.
        EXPECT_EQ(ItemShown(page, 993), c.setCode == 9);
    }
}

// List entries do not follow slot order: entry 2 edits slot 1 and entry 1 edits slot 7. The joined
// document still comes out in slot order.
TEST_F(NotesPageTest, SwitchingSectionsKeepsEachTextAndValidationJoinsThemAll) {
    HWND page = open(1, 0, "<Notes><Note-1>general</Note-1><Note0>participants</Note0></Notes>");
    EXPECT_EQ(ItemText(page, 702), "general");
    SetDlgItemTextA(page, 702, "  general, edited  ");
    choose(page, 2);  // Process Participant view: slot 1, section 0
    EXPECT_EQ(ItemText(page, 702), "participants");
    // Clearing the text empties the slot, and the join then leaves out Note0 altogether instead of
    // writing an empty tag.
    SetDlgItemTextA(page, 702, "");
    choose(page, 1);  // Documentation: slot 7, section 6
    SetDlgItemTextA(page, 702, "docs");
    choose(page, 0);
    // Leaving a section stores its text with the outer blanks trimmed, so the spaces typed around
    // it are gone when it is shown again.
    EXPECT_EQ(ItemText(page, 702), "general, edited");
    choose(page, 1);
    EXPECT_EQ(ItemText(page, 702), "docs");
    EXPECT_EQ(send(page, 1174), 0);
    EXPECT_EQ(NotesOf(block_).first, "<Notes><Note-1>general, edited</Note-1><Note6>docs</Note6></Notes>");
    // After Apply the page shows the section shown before.
    SendMessageA(page, 1175, 0, 0);
    SendMessageA(page, 1177, 0, 0);
    // Documentation was the last entry chosen, yet the general text is expected here. Messages
    // 1175 and 1177 alone do not bring back the chosen entry; the last test goes through command
    // 402 for that.
    EXPECT_EQ(ItemText(page, 702), "general, edited");
}

// This page edits only slot 0, so validation has to carry the other sections over from the block
// unchanged. The edit control shows plain characters, and escaping happens only in the stored
// document.
TEST_F(NotesPageTest, ThePhiPageReplacesTheGeneralSectionAndKeepsTheOthers) {
    HWND page = open(6, 0, "<Notes><Note-1>old &amp; plain</Note-1><Note1>kept</Note1></Notes>", true);
    EXPECT_EQ(ItemText(page, 702), "old & plain");
    SetDlgItemTextA(page, 702, " new <text> ");
    EXPECT_EQ(send(page, 1174), 0);
    const auto [text, length] = NotesOf(block_);
    EXPECT_EQ(text, "<Notes><Note-1>new &lt;text&gt;</Note-1><Note1>kept</Note1></Notes>");
    EXPECT_EQ(length, static_cast<int32_t>(text.size()) + 1);
    // A plain text without sections becomes the general section.
    page = open(6, 0, "just text", true);
    EXPECT_EQ(ItemText(page, 702), "just text");
    EXPECT_EQ(send(page, 1174), 0);
    EXPECT_EQ(NotesOf(block_).first, "<Notes><Note-1>just text</Note-1></Notes>");
}

TEST_F(NotesPageTest, TheProcessDocumentReplacesTheFormerOnlyOnceStored) {
    const int32_t process = newProcess("Documented");
    ASSERT_NE(process, 0);
    // Selecting the process comes before storing, as the document is attached to the current
    // process, whose record is read below.
    ASSERT_EQ(SelectCurrentProcess(process), 0);
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    ASSERT_EQ(StoreProcessDocument("C:\\docs\\first.doc"), 0);
    // Bytes 576 onwards of the process record hold the number of its document record, which is the
    // key for the lookups in set 44.
    const int32_t first = bytes::load_i32(record, 576);
    ASSERT_NE(first, 0);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(44, 0, first, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found[0].data() + 4), 17), "C:\\docs\\first.doc");
    // The path starts at byte 4 and is padded with blanks up to byte 258, with a zero at byte 259.
    // The 17 characters of the first path fill bytes 4 to 20.
    EXPECT_EQ(found[0][4 + 254], ' ');
    EXPECT_EQ(found[0][259], 0);

    // A failed store shows nothing here and keeps the former document.
    FailNextGlobalAllocationsForTests(100000);
    EXPECT_NE(StoreProcessDocument("C:\\docs\\second.doc"), 0);
    // Allocation is restored before the lookups, so they show what the failed store left behind
    // rather than failing themselves.
    FailNextGlobalAllocationsForTests(0);
    EXPECT_EQ(bytes::load_i32(record, 576), first);
    EXPECT_TRUE(FindRecordsLocked(44, 0, first, found));
    EXPECT_EQ(found.size(), 1u);

    // A cleared path is stored as an empty one; the former attachment goes.
    ASSERT_EQ(StoreProcessDocument(""), 0);
    const int32_t second = bytes::load_i32(record, 576);
    EXPECT_NE(second, first);
    // The same vector is reused, so the lookup must also clear the earlier match for the emptiness
    // check to hold.
    FindRecordsLocked(44, 0, first, found);
    EXPECT_TRUE(found.empty());
    FindRecordsLocked(44, 0, second, found);
    ASSERT_EQ(found.size(), 1u);
    // An empty path still has a record of its own, and its field begins with padding.
    EXPECT_EQ(found[0][4], ' ');
}

TEST_F(NotesPageTest, TheSectionRememberedAtApplyBelongsToItsDialog) {
    HWND page = open(1, 0, "<Notes><Note-1>general</Note-1><Note6>docs</Note6></Notes>");
    choose(page, 1);  // Documentation
    // Command 402 applies the page, and the chosen entry survives it along with its text.
    SendMessageA(page, WM_COMMAND, 402, 0);
    EXPECT_EQ(SendDlgItemMessageA(page, 92, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ItemText(page, 702), "docs");
    // The next object's dialog opens its notes on the first entry, the description.
    SendMessageA(page, 1176, 0, 0);
    page = open(1, 0, "<Notes><Note-1>another</Note-1><Note6>more docs</Note6></Notes>");
    // Message 1176 ended the former dialog, so the remembered entry 1 is dropped even though the
    // new notes have a documentation section too.
    EXPECT_EQ(SendDlgItemMessageA(page, 92, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ItemText(page, 702), "another");
}
