// Notes of objects through the notes fields of their records, and note texts by key.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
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
    EXPECT_EQ(bytes::load_i32(record.data(), on::kState), on::kStateDelete);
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
    EXPECT_EQ(bytes::load_i32(marked.data(), on::kState), 3);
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

TEST_F(NotesTest, NoteTexts_StoreUpdateCopyAndReadInPieces) {
    const int32_t key = StoreNewNoteText("alpha");
    ASSERT_GT(key, 0);
    EXPECT_EQ(UpdateNoteText("beta", key), 0);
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

TEST_F(NotesTest, EditObjectNotesStoresTheTextAndItsKeyInTheOwner) {
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 40);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    std::vector<uint8_t> block = OwnedBlock(1, 40, 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 101, "Check the order twice");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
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
        SetDlgItemTextA(dialog, 101, "Thrown away");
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
