// Notes of objects through the notes fields of their records, and note texts by key.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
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
