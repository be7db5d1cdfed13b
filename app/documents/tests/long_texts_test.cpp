// Long texts as 136-byte pieces: piece counts at the 128-byte boundaries, reading back byte for
// byte, sorting of pieces, new keys, replacing, deleting, the process table, writing the table
// back to the organisation file, and stores that fail part way.
#include "app/documents/long_texts.h"

#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// The flag of the long text calls: 0 works on the organisation's texts, 1 on table 77 of the open
// process.
constexpr int32_t kOrg = 0;
constexpr int32_t kProcess = 1;

// A notes document of exactly `length` bytes, so that wrapping leaves it as it is.
std::string DocumentOfLength(size_t length) {
    // Head and tail take 15 + 17 = 32 bytes, so a length of 128 gets a body of 96 letters; a
    // length below 32 still gives 32 bytes.
    const std::string head = "<Notes><Note-1>", tail = "</Note-1></Notes>";
    std::string body;
    for (size_t i = 0; body.size() + head.size() + tail.size() < length; ++i) body += static_cast<char>('a' + i % 26);
    return head + body + tail;
}

class LongTextsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    void TearDown() override {
        // Frees whatever handle each entry holds now, which covers a block that a store call has
        // exchanged through its pointer.
        for (HGLOBAL h : blocks_) GlobalFree(h);
        OrganisationFixture::TearDown();
    }

    // Gives a pointer to the handle, as the store calls take it; the fixture keeps ownership and
    // the test must not free the block.
    HGLOBAL* block(const std::string& text) {
        HGLOBAL h = GlobalAlloc(GHND, text.size() + 1);
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        blocks_.push_back(h);
        return &blocks_.back();
    }
    // The stored text of a key and its reported length (with the terminator).
    std::string read(int32_t key, int32_t flag, int32_t* length = nullptr) {
        // Starting at -1 makes a length the call never set show up in the test.
        int32_t n = -1;
        HGLOBAL h = ReadLongText(key, &n, flag);
        if (length) *length = n;
        if (!h) return "<null>";
        // The reported length counts the terminator, so 129 gives a string of 128 characters.
        std::string text(static_cast<const char*>(GlobalLock(h)), static_cast<size_t>(n > 0 ? n - 1 : 0));
        GlobalUnlock(h);
        GlobalFree(h);
        return text;
    }
    // The pieces stored under a key, in the order the search returns them.
    std::vector<std::string> pieces(int32_t key, int32_t table = kOrgTextsTable) {
        // Empty when the search returns any status but 0, so a missing key and a failed request
        // look the same here.
        std::vector<std::string> out;
        int32_t lock = LockRepoTable(table, 0);
        RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, 0, &key);
        ReleaseRepoTable(lock, table, 0);
        if (reply.status != 0) return out;
        auto* p = static_cast<const char*>(GlobalLock(reply.block));
        // Each piece is copied at its full 136 bytes, zeros included, so tests can check the
        // padding as well as the text.
        for (int32_t i = 0; i < reply.count; ++i) out.emplace_back(p + i * 136, 136);
        GlobalUnlock(reply.block);
        GlobalFree(reply.block);
        return out;
    }
    // Stores one piece directly, bypassing the long text calls, so a test can choose order and
    // content: key at 0, sequence at 4, text from 8. Text of 128 bytes or more fills the piece and
    // leaves no zero in it.
    void addPiece(int32_t key, int32_t sequence, const std::string& text, int32_t table = kOrgTextsTable) {
        std::vector<uint8_t> image(136, 0);
        bytes::store_i32(image.data(), 0, key);
        bytes::store_i32(image.data(), 4, sequence);
        std::memcpy(image.data() + 8, text.data(), std::min<size_t>(text.size(), 128));
        ASSERT_EQ(call(repo_op::Add, table, 0, image.data()).status, 0);
    }

    // A deque, because push_back leaves pointers to its elements valid; with a vector, a pointer
    // from an earlier block() call could dangle after the next one.
    std::deque<HGLOBAL> blocks_;
};

// The terminator is stored too, so a text takes length / 128 + 1 pieces: 127 bytes fit in one, 128
// need two, 300 need three. The length read back is the text's plus one.
struct PieceCase {
    size_t length;
    size_t pieces;
    int32_t readLength;
};

TEST_F(LongTextsTest, StoreNewLongText_PieceBoundaries_ReadBackByteForByte) {
    const PieceCase cases[] = {{127, 1, 128}, {128, 2, 129}, {129, 2, 130}, {256, 3, 257}, {300, 3, 301}};
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = DocumentOfLength(c.length);
        ASSERT_EQ(text.size(), c.length);
        int32_t key = StoreNewLongText(block(text), 0, kOrg);
        ASSERT_GT(key, 0);
        std::vector<std::string> stored = pieces(key);
        EXPECT_EQ(stored.size(), c.pieces);
        int32_t length = 0;
        EXPECT_EQ(read(key, kOrg, &length), text);
        EXPECT_EQ(length, c.readLength);
    }
}

TEST_F(LongTextsTest, StoreNewLongText_Exactly128Bytes_SecondPieceHoldsOnlyTheZero) {
    int32_t key = StoreNewLongText(block(DocumentOfLength(128)), 0, kOrg);
    std::vector<std::string> stored = pieces(key);
    ASSERT_EQ(stored.size(), 2u);
    // Pieces are told apart by their sequence number, so the check does not depend on the order in
    // which the search returns them.
    for (const std::string& p : stored) {
        if (bytes::load_i32(p.data(), 4) == 1) EXPECT_EQ(p.substr(8), std::string(128, '\0'));
        else EXPECT_EQ(p.substr(8), DocumentOfLength(128).substr(0, 128));
    }
}

TEST_F(LongTextsTest, StoreNewLongText_PlainText_IsStoredAsANotesDocument) {
    HGLOBAL* text = block("Call a&b");
    int32_t key = StoreNewLongText(text, 0, kOrg);
    // The first key in an empty table is 1, which leaves 0 free to mean that nothing was stored.
    EXPECT_EQ(key, 1);
    EXPECT_EQ(read(key, kOrg), "<Notes><Note-1>Call a&amp;b</Note-1></Notes>");
    // The caller's block ends up holding the wrapped document as well, not the plain text it
    // passed in.
    EXPECT_EQ(BlockText(*text), "<Notes><Note-1>Call a&amp;b</Note-1></Notes>");
}

TEST_F(LongTextsTest, StoreNewLongText_NextKeyIsTheLargestPlusOne) {
    // The largest key is neither first nor last, and three records are present, so taking the last
    // key or the count plus one would give 3 or 4 instead of 8.
    addPiece(1, 0, "a");
    addPiece(7, 0, "b");
    addPiece(2, 0, "c");
    EXPECT_EQ(StoreNewLongText(block("x"), 0, kOrg), 8);
    EXPECT_EQ(StoreNewLongText(block("y"), 0, kOrg), 9);
}

TEST_F(LongTextsTest, StoreNewLongText_TableNotLoaded_StoresNothing) {
    ASSERT_EQ(RunRepoRequest(repo_op::Close, kOrgTextsTable, 0, 0, nullptr).status, 0);
    EXPECT_EQ(StoreNewLongText(block("x"), 0, kOrg), 0);
}

TEST_F(LongTextsTest, ReadLongText_PiecesOutOfOrder_AreJoinedBySequence) {
    // Added as 2, 0, 1, so joining in storage order would give a different text.
    addPiece(4, 2, "third");
    addPiece(4, 0, std::string(128, 'A'));
    addPiece(4, 1, std::string(128, 'B'));
    int32_t length = 0;
    EXPECT_EQ(read(4, kOrg, &length), std::string(128, 'A') + std::string(128, 'B') + "third");
    // Two full pieces of 128, then the five letters of "third" and the terminator.
    EXPECT_EQ(length, 256 + 6);
}

TEST_F(LongTextsTest, ReadLongText_LastPieceWithoutZero_ReadsItsWhole128Bytes) {
    // All 128 text bytes are used, so the end has to come from the piece size; the length of 129
    // counts a terminator that is not in the stored piece.
    addPiece(3, 0, std::string(128, 'Z'));
    int32_t length = 0;
    EXPECT_EQ(read(3, kOrg, &length), std::string(128, 'Z'));
    EXPECT_EQ(length, 129);
}

TEST_F(LongTextsTest, ReadLongText_UnknownKey_GivesNullAndLength0) {
    // Preset to -1 so that the 0 below proves the call wrote the length even though it found
    // nothing.
    int32_t length = -1;
    EXPECT_EQ(ReadLongText(5, &length, kOrg), 0u);
    EXPECT_EQ(length, 0);
}

TEST_F(LongTextsTest, StoreLongText_Key0_StoresNothing) {
    EXPECT_EQ(StoreLongText(block("x"), 0, 0, kOrg), 0);
    EXPECT_EQ(FindRepoTable(kOrgTextsTable)->liveCount, 0);
}

TEST_F(LongTextsTest, StoreLongText_GivenKey_IsReturnedAndReadable) {
    // This text is already a notes document, though with another tag than the wrapper uses, and
    // has to be stored without a second wrapping.
    EXPECT_EQ(StoreLongText(block("<Notes><Note2>n</Note2></Notes>"), 0, 12, kOrg), 12);
    EXPECT_EQ(read(12, kOrg), "<Notes><Note2>n</Note2></Notes>");
}

TEST_F(LongTextsTest, ReplaceLongText_ReplacesEveryPieceUnderTheSameKey) {
    // Three pieces are replaced by a text that needs one; a leftover second or third piece would
    // show in the count. The other key guards against replacing too much.
    int32_t key = StoreNewLongText(block(DocumentOfLength(300)), 0, kOrg);
    int32_t other = StoreNewLongText(block("other"), 0, kOrg);
    EXPECT_EQ(ReplaceLongText(key, block("short"), 0, kOrg), 0);
    EXPECT_EQ(pieces(key).size(), 1u);
    EXPECT_EQ(read(key, kOrg), "<Notes><Note-1>short</Note-1></Notes>");
    EXPECT_EQ(read(other, kOrg), "<Notes><Note-1>other</Note-1></Notes>");
}

TEST_F(LongTextsTest, DeleteLongText_RemovesAllPiecesOfTheKeyOnly) {
    int32_t key = StoreNewLongText(block(DocumentOfLength(300)), 0, kOrg);
    int32_t other = StoreNewLongText(block("other"), 0, kOrg);
    EXPECT_EQ(DeleteLongText(key, kOrg), 0);
    EXPECT_EQ(read(key, kOrg), "<null>");
    EXPECT_EQ(pieces(other).size(), 1u);
    // Deleting a key that is already gone, or that never existed, also returns 0 and leaves the
    // other text in place.
    EXPECT_EQ(DeleteLongText(key, kOrg), 0);
    EXPECT_EQ(DeleteLongText(99, kOrg), 0);
    EXPECT_EQ(pieces(other).size(), 1u);
}

TEST_F(LongTextsTest, ProcessFlag_UsesTable77) {
    ASSERT_NE(newProcess("Draft"), 0);
    int32_t key = StoreNewLongText(block("process note"), 0, kProcess);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(read(key, kProcess), "<Notes><Note-1>process note</Note-1></Notes>");
    // Key 1 was given out in the process's table only; the same number in the organisation's table
    // finds nothing, as the two number their texts separately.
    EXPECT_EQ(read(key, kOrg), "<null>");
    EXPECT_EQ(pieces(key, kProcessTextsTable).size(), 1u);
    EXPECT_EQ(DeleteLongText(key, kProcess), 0);
    EXPECT_EQ(read(key, kProcess), "<null>");
    // The process's table stays loaded after the operations.
    EXPECT_NE(RunRepoRequest(repo_op::Access, kProcessTextsTable, 0, 0, nullptr).status, repo_status::NotLoaded);
}

TEST_F(LongTextsTest, SaveOrgTextsTable_WritesTheTextsIntoTheOrganisationFile) {
    const std::string text = DocumentOfLength(300);
    int32_t key = StoreNewLongText(block(text), 0, kOrg);
    ASSERT_EQ(SaveOrgTextsTable(), 0);
    // Closing the table drops the copy in memory, so the text read after loading can only come
    // from the file.
    ASSERT_EQ(RunRepoRequest(repo_op::Close, kOrgTextsTable, 0, 0, nullptr).status, 0);
    ASSERT_EQ(LoadOrgTextsTable(), 0);
    EXPECT_EQ(read(key, kOrg), text);
}

// A server entry that fails the n-th add with status 13.
int g_addsBeforeFailure = 0;
void FailingAddEntry(const RepoRequest& request, RepoReply& reply) {
    // The counter is tested and lowered on adds only. Set to 1, it lets one add through and fails
    // the second; it is then negative, so later adds succeed and just one add fails for each
    // setting.
    if (request.operation == repo_op::Add && g_addsBeforeFailure-- == 0) {
        reply = RepoReply{};
        reply.status = repo_status::NoMemory;
        return;
    }
    DispatchRepoRequest(request, reply);
}

TEST_F(LongTextsTest, StoreNewLongText_AddFailsPartWay_LeavesNoPieces) {
    // 300 bytes need three adds, so the failure comes when one piece is already in the table and
    // has to be taken out again.
    g_addsBeforeFailure = 1;
    SetRepoServerEntry(FailingAddEntry);
    int32_t key = StoreNewLongText(block(DocumentOfLength(300)), 0, kOrg);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(key, 0);
    // Key 1 is what the store would have used in the empty table, so a piece left behind would be
    // found under it.
    EXPECT_TRUE(pieces(1).empty());
}

TEST_F(LongTextsTest, ReplaceLongText_NewTextCannotBeStored_KeepsTheOldText) {
    const std::string old = DocumentOfLength(200);
    int32_t key = StoreNewLongText(block(old), 0, kOrg);
    // The new 400 bytes need four pieces; two are stored and the third add fails. The old text's
    // two pieces must come through whole, with nothing of the new text mixed in under the key.
    g_addsBeforeFailure = 2;
    SetRepoServerEntry(FailingAddEntry);
    ReplaceLongText(key, block(DocumentOfLength(400)), 0, kOrg);
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(read(key, kOrg), old);
}

}  // namespace
