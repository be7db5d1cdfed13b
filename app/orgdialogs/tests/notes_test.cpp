// Notes of objects through the notes fields of their records, and note texts by key.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"

#include <cstring>
#include <string>
#include <vector>

namespace on = object_notes;

namespace {

class NotesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    static std::string stored(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        std::string s = text ? BlockText(text) : std::string();
        if (text) GlobalFree(text);
        return s;
    }
    static void setText(std::vector<uint8_t>& record, const std::string& text) {
        HGLOBAL old = bytes::load_u32(record.data(), on::kTextHandle);
        if (old) GlobalFree(old);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        bytes::store_u32(record.data(), on::kTextHandle, block);
        bytes::store_i32(record.data(), on::kTextLength, static_cast<int32_t>(text.size()));
    }
};

TEST_F(NotesTest, ObjectNotes_NewThenLoadedThenDeleted) {
    std::vector<uint8_t> record(300, 0);
    LoadObjectNotes(record.data());
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), on::kStateNew);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kTextKey), 0);
    setText(record, "first words");
    EXPECT_EQ(SaveObjectNotes(record.data()), 0);
    const int32_t key = bytes::load_i32(record.data(), on::kTextKey);
    EXPECT_GT(key, 0);
    EXPECT_EQ(bytes::load_u32(record.data(), on::kTextHandle), 0u);  // every save frees the text
    EXPECT_NE(stored(key).find("first words"), std::string::npos);

    LoadObjectNotes(record.data());
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), on::kStateLoaded);
    EXPECT_NE(BlockText(bytes::load_u32(record.data(), on::kTextHandle)).find("first words"), std::string::npos);
    setText(record, "");
    EXPECT_EQ(SaveObjectNotes(record.data()), 0);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), 0);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kTextKey), 0);
    EXPECT_EQ(stored(key), "");
}

// A deleted object marks its note for deletion (state 3) without loading it; the save must delete
// the stored text, whatever text the block holds.
TEST_F(NotesTest, ObjectNotes_MarkedForDeletion_DeletesTheStoredText) {
    std::vector<uint8_t> record(300, 0);
    LoadObjectNotes(record.data());
    setText(record, "goes with its object");
    ASSERT_EQ(SaveObjectNotes(record.data()), 0);
    const int32_t key = bytes::load_i32(record.data(), on::kTextKey);
    ASSERT_GT(key, 0);

    std::vector<uint8_t> marked(300, 0);
    bytes::store_i32(marked.data(), on::kState, 3);
    bytes::store_i32(marked.data(), on::kTextKey, key);
    EXPECT_EQ(SaveObjectNotes(marked.data()), 0);
    EXPECT_EQ(stored(key), "");
    EXPECT_EQ(bytes::load_i32(marked.data(), on::kTextKey), 0);
    EXPECT_EQ(bytes::load_i32(marked.data(), on::kState), 0);
}

// Apply then OK saves a block twice; the first save freed its text, so the second has nothing to
// store and must not take the missing text for an emptied one.
TEST_F(NotesTest, ObjectNotes_SavedTwiceWithoutLoading_KeepsTheStoredText) {
    std::vector<uint8_t> record(300, 0);
    LoadObjectNotes(record.data());
    setText(record, "kept across saves");
    ASSERT_EQ(SaveObjectNotes(record.data()), 0);
    const int32_t key = bytes::load_i32(record.data(), on::kTextKey);
    ASSERT_GT(key, 0);
    EXPECT_EQ(SaveObjectNotes(record.data()), 0);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kTextKey), key);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), on::kStateLoaded);
    EXPECT_NE(stored(key).find("kept across saves"), std::string::npos);
}

TEST_F(NotesTest, LoadObjectNotes_MissingText_GivesAnEmptyNewText) {
    std::vector<uint8_t> record(300, 0);
    bytes::store_i32(record.data(), on::kTextKey, 444);
    LoadObjectNotes(record.data());
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), on::kStateNew);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kTextKey), 0);
    EXPECT_EQ(BlockText(bytes::load_u32(record.data(), on::kTextHandle)), "");
    FreeObjectNotes(record.data());
    EXPECT_EQ(bytes::load_u32(record.data(), on::kTextHandle), 0u);
}

// A block without a stored text that already holds one (a library fills it before asking for the
// load) keeps it as the new text; the load takes nothing away.
TEST_F(NotesTest, LoadObjectNotes_NoKeyButAText_KeepsTheText) {
    for (const bool secondary : {false, true}) {
        SCOPED_TRACE(secondary);
        std::vector<uint8_t> record(300, 0);
        setText(record, "typed before the load");
        const HGLOBAL typed = bytes::load_u32(record.data(), on::kTextHandle);
        bytes::store_i32(record.data(), 269, 1);  // read-only
        secondary ? LoadSecondaryNotes(record.data()) : LoadObjectNotes(record.data());
        EXPECT_EQ(bytes::load_u32(record.data(), 261), typed);
        EXPECT_EQ(bytes::load_i32(record.data(), 265), 21);
        EXPECT_EQ(ObjectNotesText(record.data()), "typed before the load");
        EXPECT_EQ(bytes::load_i32(record.data(), 269), 0);
        EXPECT_EQ(bytes::load_i32(record.data(), 273), 1);
        EXPECT_EQ(bytes::load_i32(record.data(), 277), 0);
        FreeObjectNotes(record.data());
    }
}

TEST_F(NotesTest, NoteTexts_StoreUpdateCopyAndReadInPieces) {
    const int32_t key = StoreNewNoteText("alpha");
    ASSERT_GT(key, 0);
    EXPECT_EQ(UpdateNoteText("beta", key), key);
    EXPECT_NE(stored(key).find("beta"), std::string::npos);
    EXPECT_EQ(CopyNoteText(0), 0);
    const int32_t copy = CopyNoteText(key);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, key);
    EXPECT_EQ(stored(copy), stored(key));
    int32_t count = -1;
    HGLOBAL pieces = ReadTextPieces(key, &count, 0);
    ASSERT_NE(pieces, 0u);
    EXPECT_GE(count, 1);
    EXPECT_EQ(GlobalSize(pieces), static_cast<SIZE_T>(count) * 136);
    GlobalFree(pieces);
    EXPECT_EQ(ReadTextPieces(9999, &count, 0), 0u);
    EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

std::vector<uint8_t> OwnedBlock(int32_t ownerKind, int32_t ownerKey, int32_t textKey) {
    std::vector<uint8_t> block(293, 0);
    bytes::store_i32(block.data(), 281, ownerKind);
    bytes::store_i32(block.data(), 285, ownerKey);
    bytes::store_i32(block.data(), 277, textKey);
    return block;
}

std::vector<uint8_t> OwnerRecord(int32_t table, int32_t key) {
    std::vector<uint8_t> record;
    const int32_t code = LockRepoTable(table, 0);
    FindFirstRecord(table, 0, &key, record);
    ReleaseRepoTable(code, table, 0);
    return record;
}

TEST_F(NotesTest, NotesReferenceGoesIntoThePhiOrTheTaskRecord) {
    std::vector<uint8_t> task(384, 0), phi(122, 0);
    bytes::store_i32(task.data(), 0, 40);
    bytes::store_i32(phi.data(), 0, 9);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    struct Case {
        int32_t ownerKind, ownerKey, textKey;
        int32_t table, key, offset;  // where the key lands; table 0: nowhere
    } const cases[] = {
        {1, 40, 55, 10, 40, 284}, {2, 40, 56, 10, 40, 284}, {6, 9, 57, 12, 9, 102},
        {17, 9, 58, 12, 9, 102},  {18, 9, 59, 12, 9, 102},  {0, 40, 60, 0, 0, 0},
        {1, 41, 61, 0, 0, 0},  // no such task
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownerKind << " " << c.ownerKey);
        const std::vector<uint8_t> block = OwnedBlock(c.ownerKind, c.ownerKey, c.textKey);
        EXPECT_EQ(StoreNotesReference(block.data()), 0);
        if (c.table != 0) {
            EXPECT_EQ(bytes::load_i32(OwnerRecord(c.table, c.key).data(), static_cast<size_t>(c.offset)), c.textKey);
        }
    }
    EXPECT_EQ(bytes::load_i32(OwnerRecord(10, 40).data(), 284), 56);
}

// The notes dialog paints its inner frame 3 pixels inside the client area (its black outline one
// pixel outside that) besides the frames of its controls.
TEST_F(NotesTest, TheNotesDialogPaintsItsInnerFrame) {
    EnsureGuiForTests();
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 41);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    std::vector<uint8_t> block = OwnedBlock(1, 41, 0);
    COLORREF left = 1, top = 1;
    presenter_->onDialog("NOTES", [&](HWND dialog) {
        const RenderedImage painted = RenderWindowToImage(dialog);
        left = painted.pixel(2, painted.height() / 2);
        top = painted.pixel(painted.width() / 2, 2);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EditObjectNotes(0, block.data());
    EXPECT_EQ(left, RGB(0, 0, 0));
    EXPECT_EQ(top, RGB(0, 0, 0));
}

TEST_F(NotesTest, EditObjectNotesStoresTheTextAndItsKeyInTheOwner) {
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 40);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    std::vector<uint8_t> block = OwnedBlock(1, 40, 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "Check the order twice");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(EditObjectNotes(0, block.data()), 1);
    const int32_t key = bytes::load_i32(OwnerRecord(10, 40).data(), 284);
    ASSERT_GT(key, 0);
    EXPECT_NE(stored(key).find("Check the order twice"), std::string::npos);
    char text[200] = {};
    EXPECT_EQ(ReadNoteTextInto(key, text, sizeof(text)), key);
    EXPECT_NE(std::string(text).find("Check the order twice"), std::string::npos);
    // A small buffer gets what fits; a missing text gives 0 and an empty buffer.
    char small[6] = "xxxxx";
    EXPECT_EQ(ReadNoteTextInto(key, small, sizeof(small)), key);
    EXPECT_EQ(std::strlen(small), 5u);
    EXPECT_EQ(ReadNoteTextInto(key + 100, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(ReadNoteTextInto(0, text, sizeof(text)), 0);

    // Cancel stores nothing; a block without an owner shows no dialog.
    std::vector<uint8_t> other = OwnedBlock(1, 40, key);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "Thrown away");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(EditObjectNotes(0, other.data()), 0);
    EXPECT_EQ(stored(key).find("Thrown away"), std::string::npos);
    const size_t shown = presenter_->dialogsShown().size();
    std::vector<uint8_t> ownerless = OwnedBlock(0, 0, 0);
    EXPECT_EQ(EditObjectNotes(0, ownerless.data()), 0);
    EXPECT_EQ(presenter_->dialogsShown().size(), shown);
}

}  // namespace

namespace {

std::string BlockDocument(const std::vector<uint8_t>& block) {
    HGLOBAL text = bytes::load_u32(block.data(), 261);
    return text && bytes::load_i32(block.data(), 265) != 0 ? BlockText(text) : std::string();
}

void SetBlockText(std::vector<uint8_t>& block, const std::string& text) {
    HGLOBAL old = bytes::load_u32(block.data(), 261);
    if (old) GlobalFree(old);
    HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(fresh), text.c_str(), text.size() + 1);
    GlobalUnlock(fresh);
    bytes::store_u32(block.data(), 261, fresh);
    bytes::store_i32(block.data(), 265, static_cast<int32_t>(text.size()));
}

std::string ItemText(HWND dialog, int id) {
    char text[4096] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void ChooseSection(HWND dialog, int index) {
    SendDlgItemMessageA(dialog, 92, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
}

int32_t PieceCount(int32_t key) {
    int32_t count = 0;
    HGLOBAL pieces = ReadTextPieces(key, &count, 0);
    if (pieces) GlobalFree(pieces);
    return count;
}

// An emptied stored note is deleted with all its chunks; the block ends with key and state 0 and its
// owner then refers to no text.
TEST_F(NotesTest, SaveOfAnEmptiedStoredNote_DeletesItsChunksAndClearsTheOwnerKey) {
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 40);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    const int32_t key = StoreNewNoteText(std::string(300, 'w').c_str());
    ASSERT_GT(key, 0);
    ASSERT_GE(PieceCount(key), 3);
    std::vector<uint8_t> block = OwnedBlock(1, 40, key);
    ASSERT_EQ(StoreNotesReference(block.data()), 0);
    LoadObjectNotes(block.data());
    ASSERT_EQ(bytes::load_i32(block.data(), 273), 2);
    SetBlockText(block, "");
    EXPECT_EQ(SaveObjectNotes(block.data()), 0);
    EXPECT_EQ(PieceCount(key), 0);
    EXPECT_EQ(bytes::load_i32(block.data(), 277), 0);
    EXPECT_EQ(bytes::load_i32(block.data(), 273), 0);
    EXPECT_EQ(bytes::load_u32(block.data(), 261), 0u);
    EXPECT_EQ(StoreNotesReference(block.data()), 0);
    EXPECT_EQ(bytes::load_i32(OwnerRecord(10, 40).data(), 284), 0);
}

// A new note written through the notes dialog ends with its key in the owner's record.
TEST_F(NotesTest, NewNoteThroughTheDialog_KeyLandsInThePhiOrTheTask) {
    std::vector<uint8_t> task(384, 0), phi(122, 0);
    bytes::store_i32(task.data(), 0, 40);
    bytes::store_i32(phi.data(), 0, 9);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    struct Case {
        int32_t ownerKind, ownerKey, table, offset;
    } const cases[] = {{6, 9, 12, 102}, {17, 9, 12, 102}, {18, 9, 12, 102}, {1, 40, 10, 284}};
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "a fresh note");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    int32_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerKind);
        std::vector<uint8_t> block = OwnedBlock(c.ownerKind, c.ownerKey, 0);
        EXPECT_EQ(EditObjectNotes(0, block.data()), 1);
        const int32_t key = bytes::load_i32(OwnerRecord(c.table, c.ownerKey).data(), static_cast<size_t>(c.offset));
        EXPECT_GT(key, 0);
        EXPECT_NE(key, previous);
        EXPECT_EQ(key, bytes::load_i32(block.data(), 277));
        EXPECT_EQ(stored(key), "<Notes><Note-1>a fresh note</Note-1></Notes>");
        previous = key;
    }
}

// Section mode of a task: Description, the two view sections; switching keeps each section's text,
// OK joins them as sections -1 and 1. Cancel leaves the block's text exactly as it was.
TEST_F(NotesTest, SectionDialog_SwitchingSectionsKeepsBothTexts) {
    std::vector<uint8_t> block = OwnedBlock(1, 40, 0);
    std::vector<std::string> labels;
    std::string backInDescription;
    presenter_->onDialog("NOTES", [&](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 92)));
        EXPECT_EQ(ItemText(dialog, 2), "&Close");  // nothing to store yet
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 407)));
        const LRESULT count = SendDlgItemMessageA(dialog, 92, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char label[64] = {};
            SendDlgItemMessageA(dialog, 92, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(label));
            labels.push_back(label);
        }
        SetDlgItemTextA(dialog, 450, "  what it does  ");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(450, EN_CHANGE), 0);
        EXPECT_EQ(ItemText(dialog, 2), "&Cancel");
        ChooseSection(dialog, 2);
        EXPECT_EQ(ItemText(dialog, 450), "");
        SetDlgItemTextA(dialog, 450, "how it is built");
        ChooseSection(dialog, 0);
        backInDescription = ItemText(dialog, 450);
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(ShowNotesDialog(0, block.data()), 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Description", "Process Participant view", "System Design view"}));
    EXPECT_EQ(backInDescription, "what it does");
    const std::string joined = "<Notes><Note-1>what it does</Note-1><Note1>how it is built</Note1></Notes>";
    EXPECT_EQ(BlockDocument(block), joined);

    presenter_->onDialog("NOTES", [](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, 450), "what it does");
        SetDlgItemTextA(dialog, 450, "dropped");
        ChooseSection(dialog, 2);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowNotesDialog(0, block.data()), 0);
    EXPECT_EQ(BlockDocument(block), joined);

    // Any other owner kind offers Description and Documentation (section 6).
    std::vector<uint8_t> phi = OwnedBlock(6, 9, 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, 92, CB_GETCOUNT, 0, 0), 2);
        ChooseSection(dialog, 1);
        SetDlgItemTextA(dialog, 450, "see the manual");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(ShowNotesDialog(0, phi.data()), 1);
    EXPECT_EQ(BlockDocument(phi), "<Notes><Note6>see the manual</Note6></Notes>");
    FreeObjectNotes(block.data());
    FreeObjectNotes(phi.data());
}

// Plain mode edits the general section only: 1999 characters at most; the other sections survive OK
// and Cancel.
TEST_F(NotesTest, PlainDialog_CutsTo1999AndKeepsTheOtherSections) {
    std::vector<uint8_t> block = OwnedBlock(1, 40, 0);
    SetBlockText(block, "<Notes><Note-1>old</Note-1><Note1>design</Note1></Notes>");
    presenter_->onDialog("NOTES", [](HWND dialog) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 92)));
        EXPECT_EQ(ItemText(dialog, 450), "old");
        SetDlgItemTextA(dialog, 450, std::string(2000, 'n').c_str());
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(ShowNotesDialogPlain(0, block.data()), 1);
    EXPECT_EQ(BlockDocument(block), "<Notes><Note-1>" + std::string(1999, 'n') + "</Note-1><Note1>design</Note1></Notes>");

    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const std::string before = BlockDocument(block);
    EXPECT_EQ(ShowNotesDialogPlain(0, block.data()), 0);
    EXPECT_EQ(BlockDocument(block), before);

    // An emptied general section leaves the other sections.
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "   ");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(ShowNotesDialogPlain(0, block.data()), 1);
    EXPECT_EQ(BlockDocument(block), "<Notes><Note1>design</Note1></Notes>");
    FreeObjectNotes(block.data());
}

TEST_F(NotesTest, UpdateNoteText_LeavesOnlyTheNewChunks) {
    const int32_t key = StoreNewNoteText(std::string(400, 'o').c_str());
    ASSERT_GT(key, 0);
    ASSERT_GE(PieceCount(key), 4);
    EXPECT_EQ(UpdateNoteText("short", key), key);
    EXPECT_EQ(PieceCount(key), 1);
    EXPECT_EQ(stored(key), "<Notes><Note-1>short</Note-1></Notes>");
    EXPECT_EQ(UpdateNoteText("none", 0), 0);
}

TEST_F(NotesTest, DeleteStructureMemberNotes_DeletesTheMatchingMembersText) {
    const int32_t first = StoreNewNoteText("first member");
    const int32_t second = StoreNewNoteText("second member");
    struct Member {
        int32_t key, structure, field, position, note;
    } const members[] = {{1, 70, 71, 1, first}, {2, 70, 72, 2, second}, {3, 80, 72, 2, 0}};
    for (const Member& m : members) {
        std::vector<uint8_t> r(222, 0);
        bytes::store_i32(r.data(), 0, m.key);
        bytes::store_i32(r.data(), 4, m.structure);
        bytes::store_i32(r.data(), 8, m.field);
        bytes::store_i32(r.data(), 12, m.position);
        bytes::store_i32(r.data(), 53, m.note);
        ASSERT_EQ(addOrgRecord(59, r), 0);
    }
    EXPECT_EQ(DeleteStructureMemberNotes(70, 72, 9), 0);  // no such member
    EXPECT_EQ(PieceCount(second), 1);
    EXPECT_EQ(DeleteStructureMemberNotes(70, 72, 2), 0);
    EXPECT_EQ(PieceCount(second), 0);
    EXPECT_EQ(PieceCount(first), 1);
}

// The notes of a process that is not the current one are shown read-only, with "&Close" only.
TEST_F(NotesTest, ProcessNotes_OfAnotherProcessAreReadOnly) {
    const int32_t other = newProcess("Other");
    const int32_t current = newProcess("Current");
    ASSERT_GT(other, 0);
    ASSERT_GT(current, 0);
    setNotes(other, "kept as is");
    presenter_->onDialog("NOTES", [](HWND dialog) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 407)));
        EXPECT_EQ(ItemText(dialog, 2), "&Close");
        EXPECT_NE(ItemText(dialog, 450).find("kept as is"), std::string::npos);
        EXPECT_EQ(ItemText(dialog, 1005).rfind("Other", 0), 0u);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(EditProcessNotes(0, other), 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 407)));
        SetDlgItemTextA(dialog, 450, "current notes");
        SendMessageA(dialog, WM_COMMAND, 407, 0);
    });
    EXPECT_EQ(EditProcessNotes(0, current), 1);
    int32_t length = 0;
    HGLOBAL notes = CopyProcessNotesText(current, &length);
    ASSERT_NE(notes, 0u);
    EXPECT_NE(BlockText(notes).find("current notes"), std::string::npos);
    GlobalFree(notes);
}

}  // namespace
