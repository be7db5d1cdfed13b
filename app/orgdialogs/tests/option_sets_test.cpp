// Named option sets in tables 53 and 43: the chunks a block is cut into, the two-character set and
// chunk numbers, listing by kind, loading, replacing under new ids, deleting, and the checks of the
// editing protocol.
#include "app/orgdialogs/option_sets.h"

#include "app/base/message_boxes.h"
#include "app/documents/view_tables.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// One record of table 53 taken apart: the id at 0, the kind at 4, the set number at 5 and 6, the
// chunk number at 7 and 8, and 100 bytes of data from 9, which makes 109 bytes.
struct Chunk {
    int32_t id;
    int kind;
    // Decimal digits as characters, left-aligned, with a zero byte after a single digit: set 5 is
    // '5', 0 and set 12 is '1', '2'.
    uint8_t set[2];
    uint8_t chunk[2];
    std::vector<uint8_t> data;
};

// The chunks of the option kinds 2 to 4 (the view file brings records of other kinds), in id order.
std::vector<Chunk> TableChunks() {
    std::vector<Chunk> out;
    WalkTableInIndexOrder(53, 0, [&](const uint8_t* c) {
        if (c[4] < 2 || c[4] > 4) return;
        // The data is copied out, so the result stays valid after the walk and while the table
        // changes.
        out.push_back({bytes::load_i32(c, 0), c[4], {c[5], c[6]}, {c[7], c[8]}, std::vector<uint8_t>(c + 9, c + 109)});
    });
    return out;
}

// Returns the id of each font in table 43, including those the view file brought along; newFonts
// subtracts the latter.
std::vector<int32_t> FontIds() {
    std::vector<int32_t> out;
    WalkTableInIndexOrder(43, 0, [&](const uint8_t* r) { out.push_back(bytes::load_i32(r, 0)); });
    return out;
}

// A block whose set number is at 0, name at 4, and font ids at 50 + 4 * font.
int32_t ReadId(const uint8_t* block, int32_t font) { return bytes::load_i32(block, 50 + 4 * static_cast<size_t>(font)); }
// Font 1, for example, has its id at 54. Saving writes the new ids into the block through this
// function, and loading finds the fonts again through ReadId.
void WriteId(uint8_t* block, int32_t font, int32_t id) { bytes::store_i32(block, 50 + 4 * static_cast<size_t>(font), id); }

class OptionSetsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // Tables 43 and 53 are view tables: a copy of the program's view file holds them.
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        // LoadViewTables opens the file that this path names, so the copy and the path must both
        // be in place before it runs.
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        // Taken after the load, so that the fonts of the view file itself count as old.
        fontsBefore_ = FontIds();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the view tables are closed and the path cleared
        // before the organisation goes.
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    // The font ids added since the test began.
    std::vector<int32_t> newFonts() const {
        std::vector<int32_t> added;
        for (int32_t id : FontIds())
            if (std::find(fontsBefore_.begin(), fontsBefore_.end(), id) == fontsBefore_.end()) added.push_back(id);
        return added;
    }
    std::vector<int32_t> fontsBefore_;
    // Fills the caller's vectors and returns buffers that point into them, so the vectors must
    // outlive the result and must not be resized. The block must reach past the font ids at 50 to
    // 57, and the name must fit in 39 characters and its ending zero.
    OptionSetBuffers buffersFor(std::vector<uint8_t>& block, std::vector<uint8_t>& fonts, const char* name) {
        OptionSetBuffers b;
        // The pattern repeats after 256 bytes, not after 100, so two chunks put in the wrong order
        // would not compare equal.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        std::memset(block.data() + 4, 0, 40);
        std::strcpy(reinterpret_cast<char*>(block.data() + 4), name);
        b.block = block.data();
        b.blockSize = static_cast<int32_t>(block.size());
        b.fonts = fonts.data();
        // One font takes 68 bytes, so a vector of 136 bytes holds two.
        b.fontCount = static_cast<int32_t>(fonts.size() / 68);
        for (int32_t f = 0; f < b.fontCount; ++f) {
            // Each font gets its own value, so swapped fonts would show after loading.
            bytes::store_u32(fonts.data(), static_cast<size_t>(f) * 68 + 4, 0x00112233u + static_cast<uint32_t>(f));
            std::strcpy(reinterpret_cast<char*>(fonts.data() + static_cast<size_t>(f) * 68 + 36), "Arial");
        }
        b.setNumberOffset = 0;
        b.nameOffset = 4;
        b.readFontId = ReadId;
        b.writeFontId = WriteId;
        return b;
    }
};

TEST_F(OptionSetsTest, SaveOptionSet_CutsTheBlockIntoChunks) {
    struct Case {
        int32_t kind;
        int32_t size;
        int32_t set;
        uint8_t setChars[2];
        int lastChunk;
        int lastBytes;
    };
    // Chunk 0 carries the name and the block follows in pieces of 100 bytes. 672 bytes make six
    // full pieces and one of 72, so the last chunk is 7; 107 bytes make 100 and 7, so the last
    // chunk is 2.
    const Case cases[] = {{2, 672, 5, {'5', 0}, 7, 72}, {3, 107, 12, {'1', '2'}, 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> block(static_cast<size_t>(c.size)), fonts(2 * 68);
        OptionSetBuffers b = buffersFor(block, fonts, "Weekly");
        OptionCounters counters;
        ASSERT_EQ(ScanOptionCounters(c.kind, counters), 0);
        // Saving advances the counters, so the first new id must be worked out beforehand.
        const int32_t firstId = counters.highestChunk + 1;
        ASSERT_EQ(SaveOptionSet(c.kind, c.set, b, counters), 0);
        // The buffers held pattern bytes here; saving stamps the set number into the block at
        // setNumberOffset.
        EXPECT_EQ(bytes::load_i32(block.data(), 0), c.set);
        std::vector<Chunk> mine;
        for (const Chunk& chunk : TableChunks())
            if (chunk.kind == c.kind) mine.push_back(chunk);
        // One more than the last chunk number, because numbering starts at 0: eight records for
        // 672 bytes and three for 107.
        ASSERT_EQ(mine.size(), static_cast<size_t>(c.lastChunk + 1));
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].id, firstId + static_cast<int32_t>(i));
            EXPECT_EQ(mine[i].set[0], c.setChars[0]);
            EXPECT_EQ(mine[i].set[1], c.setChars[1]);
        }
        EXPECT_EQ(mine[0].chunk[0], '0');
        EXPECT_EQ(mine[0].chunk[1], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(mine[0].data.data()), "Weekly");
        EXPECT_EQ(mine.back().chunk[0], '0' + c.lastChunk);
        // Chunk 0 holds no block bytes, so chunk n starts at (n - 1) * 100: chunk 7 at 600 and
        // chunk 2 at 100.
        const size_t lastStart = static_cast<size_t>(c.lastChunk - 1) * 100;
        EXPECT_TRUE(std::equal(block.begin() + static_cast<long>(lastStart), block.end(), mine.back().data.begin()));
        EXPECT_EQ(block.size() - lastStart, static_cast<size_t>(c.lastBytes));
        // The fonts went to table 43 under new ids, which the block now names.
        EXPECT_EQ(ReadId(block.data(), 0), counters.highestFont - 1);
        // Saving has moved highestFont on by two, so font 0 has the id one below it and font 1 has
        // the highest id.
        EXPECT_EQ(ReadId(block.data(), 1), counters.highestFont);
        // Loaded back into cleared buffers, the set is whole.
        std::vector<uint8_t> copy(block.size(), 0), copyFonts(fonts.size(), 0);
        // Sizes, offsets and callbacks are taken over from the saved buffers; just the two data
        // pointers are redirected.
        OptionSetBuffers back = b;
        back.block = copy.data();
        back.fonts = copyFonts.data();
        ASSERT_EQ(LoadOptionSet(c.kind, c.set, back), 0);
        EXPECT_EQ(copy, block);
        // The second font starts at 68, and its value is 0x00112233 plus its index 1.
        EXPECT_EQ(bytes::load_u32(copyFonts.data(), 68 + 4), 0x00112234u);
        EXPECT_STREQ(reinterpret_cast<const char*>(copyFonts.data() + 36), "Arial");
    }
}

TEST_F(OptionSetsTest, EachOperation_GivesTheTablesBackAsItFoundThem_AndATableItLoadedKeepsWhatItStored) {
    // The organisation's opening indexes table 53 on kind and set and on the chunk, not on the id.
    ASSERT_EQ(RunRepoRequest(repo_op::Access, 53, 0, 0, nullptr).status, 17);
    // The view file's font table is not loaded now.
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 43, 0, 0, nullptr).status, 0);
    std::vector<uint8_t> block(107), fonts(2 * 68);
    OptionSetBuffers b = buffersFor(block, fonts, "Quarterly");
    OptionCounters counters;
    // The two statuses seen at the start, 17 for the absent id index of table 53 and 1 for the
    // unloaded table 43, must be seen again after each operation. An operation that needs either
    // has to set it up and take it away again.
    const auto asFound = [] {
        EXPECT_EQ(RunRepoRequest(repo_op::Access, 53, 0, 0, nullptr).status, 17) << "an index the operation added stays";
        EXPECT_EQ(RunRepoRequest(repo_op::Access, 43, 0, 0, nullptr).status, 1) << "a table the operation loaded stays";
    };
    ASSERT_EQ(ScanOptionCounters(3, counters), 0);
    asFound();
    ASSERT_EQ(SaveOptionSet(3, 7, b, counters), 0);
    asFound();
    EXPECT_EQ(OptionSetEntries(3).size(), 1u);
    asFound();
    std::vector<uint8_t> copy(block.size(), 0), copyFonts(fonts.size(), 0);
    OptionSetBuffers back = b;
    back.block = copy.data();
    back.fonts = copyFonts.data();
    // Table 43 was closed again after the save, so this load has to read the stored fonts anew.
    ASSERT_EQ(LoadOptionSet(3, 7, back), 0) << "the fonts stored while table 43 was loaded for the save are in it";
    EXPECT_EQ(copy, block);
    asFound();
    // The load has just put the stored font ids into the block behind these buffers, so they
    // describe the set being deleted.
    ASSERT_EQ(DeleteOptionSet(3, 7, back), 0);
    asFound();
    EXPECT_TRUE(OptionSetEntries(3).empty());
}

TEST_F(OptionSetsTest, ListAndCheck_OnlyTheKindsOwnSetsByName) {
    std::vector<uint8_t> block(107), fonts(2 * 68);
    OptionCounters counters;
    ASSERT_EQ(ScanOptionCounters(3, counters), 0);
    // The view file's records in table 53 are of other kinds and do not raise the set number; a
    // kind without sets starts at 0.
    EXPECT_EQ(counters.highestSet, 0);
    for (const char* name : {"default", "Zoomed", "monthly"}) {
        OptionSetBuffers b = buffersFor(block, fonts, name);
        ASSERT_EQ(SaveOptionSet(3, NextOptionSetNumber(counters), b, counters), 0);
        // SaveOptionSet moves the chunk and font counters on but leaves highestSet to the caller.
        // Without this step the next set would be given the same number.
        ++counters.highestSet;
    }
    std::vector<uint8_t> other(672), otherFonts(68);
    OptionSetBuffers gantt = buffersFor(other, otherFonts, "Gantt only");
    // Uses number 1 again under another kind: set numbers are separate for each kind, while the
    // chunk ids carry on from the same counters.
    ASSERT_EQ(SaveOptionSet(2, 1, gantt, counters), 0);
    const std::vector<OptionSetEntry> sets = OptionSetEntries(3);
    ASSERT_EQ(sets.size(), 3u);
    // The order is by name regardless of case. By character code Zoomed would come first, and by
    // set number it would stand before monthly.
    EXPECT_EQ(sets[0].name, "default");
    EXPECT_EQ(sets[0].set, 1);
    EXPECT_EQ(sets[1].name, "monthly");
    EXPECT_EQ(sets[1].set, 3);
    EXPECT_EQ(sets[2].name, "Zoomed");
    OptionCounters rescanned;
    ASSERT_EQ(ScanOptionCounters(3, rescanned), 0);
    EXPECT_EQ(rescanned.highestSet, 3);
    // The last chunks saved were those of kind 2, so the scan for kind 3 must look for the highest
    // chunk id across kinds.
    EXPECT_EQ(rescanned.highestChunk, counters.highestChunk);
    EXPECT_EQ(rescanned.highestFont, counters.highestFont);

    struct Case {
        const char* name;
        int32_t result;
    };
    // Case and trailing blanks do not make a name new, and a name used by kind 2 is free for kind
    // 3. Result 4 means taken and 2 means empty, which a name of blanks also counts as.
    const Case cases[] = {{"MONTHLY", 4}, {"monthly   ", 4}, {"Default", 4}, {"Gantt only", 0}, {"  ", 2}, {"", 2},
                          {"Weekly", 0}};
    for (const Case& c : cases) EXPECT_EQ(CheckNewOptionSetName(3, c.name), c.result) << c.name;
    // Set 1 may not be deleted, and the result is the number of the message that says so.
    EXPECT_EQ(CheckOptionSetDeletion(1), 156);
    EXPECT_EQ(CheckOptionSetDeletion(2), 0);
    EXPECT_EQ(NextOptionSetNumber(OptionCounters{98, 0, 0}), 99);
    // 99 is the highest number two characters can hold, so 0 reports that no number is left.
    EXPECT_EQ(NextOptionSetNumber(OptionCounters{99, 0, 0}), 0);
    OptionSetBuffers b = buffersFor(block, fonts, "Too many");
    // Number 100 would need three characters and is refused with 19.
    EXPECT_EQ(SaveOptionSet(3, 100, b, counters), 19);
}

TEST_F(OptionSetsTest, ReplaceOptionSet_KeepsTheNumberWithNewIdsAndDeletesTheOld) {
    std::vector<uint8_t> block(107), fonts(2 * 68);
    OptionSetBuffers b = buffersFor(block, fonts, "Weekly");
    OptionCounters counters;
    ASSERT_EQ(ScanOptionCounters(3, counters), 0);
    ASSERT_EQ(SaveOptionSet(3, 1, b, counters), 0);
    std::set<int32_t> oldChunks;
    for (const Chunk& c : TableChunks()) oldChunks.insert(c.id);
    const std::vector<int32_t> oldFonts = newFonts();
    ASSERT_EQ(oldChunks.size(), 3u);
    // Byte 90 lies outside the set number, the name and the font ids, so nothing but the block's
    // own contents changes, and finding it after the load proves that the new block was stored.
    block[90] = 0xAB;
    ASSERT_EQ(ReplaceOptionSet(3, 1, b, counters), 0);
    const std::vector<Chunk> now = TableChunks();
    // Still three: the new chunks have come in and the old ones are gone.
    ASSERT_EQ(now.size(), 3u);
    for (const Chunk& c : now) {
        EXPECT_EQ(oldChunks.count(c.id), 0u) << c.id;
        EXPECT_EQ(c.set[0], '1');
    }
    const std::vector<int32_t> fontsNow = newFonts();
    ASSERT_EQ(fontsNow.size(), 2u);
    // The replaced fonts must not lend their ids to the new ones either, so the new records cannot
    // be mistaken for the old.
    for (int32_t id : fontsNow) EXPECT_EQ(std::count(oldFonts.begin(), oldFonts.end(), id), 0) << id;
    std::vector<uint8_t> copy(107), copyFonts(2 * 68);
    OptionSetBuffers back = b;
    back.block = copy.data();
    back.fonts = copyFonts.data();
    ASSERT_EQ(LoadOptionSet(3, 1, back), 0);
    EXPECT_EQ(copy[90], 0xAB);
    // The block still names set 1 although its records were written under new ids.
    EXPECT_EQ(bytes::load_i32(copy.data(), 0), 1);
    // Deleting removes the set's chunks and fonts.
    ASSERT_EQ(DeleteOptionSet(3, 1, back), 0);
    EXPECT_TRUE(TableChunks().empty());
    EXPECT_TRUE(newFonts().empty());
    EXPECT_TRUE(OptionSetEntries(3).empty());
}

TEST_F(OptionSetsTest, LoadOptionSet_MissingChunkOrSetFails) {
    std::vector<uint8_t> block(107), fonts(2 * 68);
    OptionSetBuffers b = buffersFor(block, fonts, "Weekly");
    OptionCounters counters;
    ASSERT_EQ(ScanOptionCounters(3, counters), 0);
    ASSERT_EQ(SaveOptionSet(3, 4, b, counters), 0);
    // The filler differs from what a load would write: the stored block begins with 4, its set
    // number, so one copied byte would show at position 0.
    std::vector<uint8_t> copy(107, 0x5A), copyFonts(2 * 68);
    OptionSetBuffers back = b;
    back.block = copy.data();
    back.fonts = copyFonts.data();
    EXPECT_NE(LoadOptionSet(3, 7, back), 0);  // no such set
    // TableChunks returns a copy, so deleting records inside the loop does not disturb the
    // iteration.
    for (const Chunk& c : TableChunks()) {
        // Chunk 2 is the last one and holds the final 7 of the 107 bytes; the name and the first
        // 100 bytes stay in the table.
        if (c.chunk[0] != '2') continue;
        // Puts the record together again in the layout of table 53, because DeleteRepoRecord is
        // given a record and not just an id.
        uint8_t record[109] = {};
        bytes::store_i32(record, 0, c.id);
        record[4] = static_cast<uint8_t>(c.kind);
        std::memcpy(record + 5, c.set, 2);
        std::memcpy(record + 7, c.chunk, 2);
        std::memcpy(record + 9, c.data.data(), 100);
        ASSERT_EQ(DeleteRepoRecord(53, record, 0), 0);
    }
    // Chunk 1 is still there, so a load that copied each piece into the block as it came would
    // already have changed the first byte before failing.
    EXPECT_EQ(LoadOptionSet(3, 4, back), 23);
    EXPECT_EQ(copy[0], 0x5A);  // the block keeps what it held
}

}  // namespace

namespace {

// A named-set dialog as the drawing, Gantt bar and time scale dialogs have it: the name box and
// the set list (401), in a window of its own.
class NamedSetDialogTest : public OptionSetsTest {
protected:
    void SetUp() override {
        OptionSetsTest::SetUp();
        EnsureGuiForTests();
        // A plain static window can play the dialog, since the dialog item functions find child
        // windows by id. For a child window the menu argument of CreateWindowExA is that id.
        dialog_ = CreateWindowExA(0, "Static", "sets", 0, 0, 0, 200, 200, 0, 0, 0, nullptr);
        CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, dialog_, static_cast<HMENU>(kNameBox), 0, nullptr);
        CreateWindowExA(0, "ListBox", "", WS_CHILD, 0, 30, 100, 100, dialog_, static_cast<HMENU>(401), 0, nullptr);
        // Scanned once; the same counters are then handed to each store, as in a dialog that stays
        // open.
        ASSERT_EQ(ScanOptionCounters(3, counters_), 0);
    }
    void TearDown() override {
        DestroyWindow(dialog_);
        OptionSetsTest::TearDown();
    }
    NamedSetStore store(int32_t mode, const char* name, bool valid) {
        SetDlgItemTextA(dialog_, kNameBox, name);
        // The block starts out with a name different from the one in the box, so a test can tell
        // that the box's name was the one stored. The block is filled afresh on each call.
        OptionSetBuffers b = buffersFor(block_, fonts_, "block's own");
        return StoreNamedOptionSet(dialog_, kNameBox, 3, mode, valid, b, counters_);
    }
    void select(const char* name) {
        // Filled again on each call, because the stores of the test may have changed the sets
        // since the list was last shown.
        ListOptionSets(3, GetDlgItem(dialog_, 401));
        // The search starts at the top with -1 and ignores case. If the name is missing it gives
        // -1, and selecting -1 leaves the list without a selection.
        const LRESULT at = SendDlgItemMessageA(dialog_, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
        SendDlgItemMessageA(dialog_, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        // Reads the tables and not the list box, so it shows what was really stored, as in
        // "Weekly=1".
        for (const OptionSetEntry& e : OptionSetEntries(3)) names.push_back(e.name + "=" + std::to_string(e.set));
        return names;
    }
    static constexpr int kNameBox = 121;
    HWND dialog_ = 0;
    // 107 bytes give two data chunks besides the name chunk, and 136 bytes hold two fonts.
    std::vector<uint8_t> block_ = std::vector<uint8_t>(107), fonts_ = std::vector<uint8_t>(2 * 68);
    OptionCounters counters_;
};

// The time scale dialog checks its values before the name, but an empty or taken name is refused
// first; the drawing dialog has no such check (always valid).
TEST_F(NamedSetDialogTest, AddAndUpdate_RefuseEmptyOrTakenNamesBeforeInvalidValues_AndStoreTheTrimmedName) {
    struct Case {
        // Mode 1 adds a set, mode 0 updates the selected one.
        int32_t mode;
        const char* name;
        bool valid;
        NamedSetStore result;
        int32_t message;  // 0 none
        std::vector<std::string> sets;
        const char* selected = "";  // Update's set
    };
    // The cases run in order on the same tables, so each one starts from the sets of the one
    // before. The refused Weekly uses up no number: the next one is stored as set 1.
    const Case cases[] = {
        {1, "", true, NamedSetStore::EmptyName, 2, {}},
        {1, "   ", false, NamedSetStore::EmptyName, 2, {}},
        {1, "Weekly", false, NamedSetStore::Refused, 0, {}},
        {1, "Weekly  ", true, NamedSetStore::Stored, 0, {"Weekly=1"}},
        {1, "WEEKLY", true, NamedSetStore::Refused, 4, {"Weekly=1"}},
        {1, "Monthly", true, NamedSetStore::Stored, 0, {"Monthly=2", "Weekly=1"}},
        // Update keeps the selected set's number under the name in the box, taken or not.
        {0, "Monthly", true, NamedSetStore::Stored, 0, {"Monthly=2", "Weekly=1"}, "Monthly"},
        {0, " Daily", true, NamedSetStore::Stored, 0, {"Daily=1", "Monthly=2"}, "Weekly"},
        // A set added after an update takes the next number.
        {1, "Yearly", true, NamedSetStore::Stored, 0, {"Daily=1", "Monthly=2", "Yearly=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // An update needs a selected set, whose number it keeps: Weekly is set 1, so storing "
        // Daily" over it gives Daily=1.
        if (c.mode == 0) select(c.selected);
        EXPECT_EQ(store(c.mode, c.name, c.valid), c.result);
        if (c.message) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(c.message, 0));
        } else {
            // A refusal for invalid values also arrives here without a box, since
            // StoreNamedOptionSet shows none for that case.
            EXPECT_TRUE(presenter_->boxes().empty());
        }
        EXPECT_EQ(listed(), c.sets);
        if (c.result == NamedSetStore::Stored) {
            char trimmed[64] = "";
            std::strcpy(trimmed, c.name);
            // The expected name goes through the same trimming, so "Weekly  " must stand in the
            // block as "Weekly".
            TrimBlanks(trimmed, 63);
            EXPECT_STREQ(reinterpret_cast<const char*>(block_.data() + 4), trimmed);
        }
    }
}

// Delete: nothing selected does nothing, set 1 is refused (156), a cancelled question keeps the
// set; else the set's chunks and its fonts go (their ids read from the stored set, not from what
// the dialog's buffers held) and the list is filled anew.
TEST_F(NamedSetDialogTest, Delete_AskedFirst_TakesTheSetsChunksAndFonts) {
    ASSERT_EQ(store(1, "Weekly", true), NamedSetStore::Stored);
    ASSERT_EQ(store(1, "Monthly", true), NamedSetStore::Stored);
    // Two sets with two fonts each.
    ASSERT_EQ(newFonts().size(), 4u);
    OptionSetBuffers b = buffersFor(block_, fonts_, "unrelated");
    // With the ids set to zero, the buffers no longer name the stored fonts, so the deletion can
    // find them just by reading the stored set.
    WriteId(block_.data(), 0, 0);
    WriteId(block_.data(), 1, 0);
    // Filling the list leaves nothing selected, which is the first case tried.
    ListOptionSets(3, GetDlgItem(dialog_, 401));
    EXPECT_FALSE(DeleteNamedOptionSet(dialog_, 3, b));
    presenter_->clear();
    select("Weekly");
    EXPECT_FALSE(DeleteNamedOptionSet(dialog_, 3, b));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(156, 0));
    presenter_->clear();
    select("Monthly");
    // The answer is given in advance, because the question is asked and answered within the call.
    presenter_->answer(IDCANCEL);
    EXPECT_FALSE(DeleteNamedOptionSet(dialog_, 3, b));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Monthly=2", "Weekly=1"}));
    presenter_->clear();
    select("Monthly");
    presenter_->answer(IDOK);
    EXPECT_TRUE(DeleteNamedOptionSet(dialog_, 3, b));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(173, 0));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Weekly=1"}));
    // Two of the four fonts are gone although the buffers held zeros for their ids.
    EXPECT_EQ(newFonts().size(), 2u);
    // Counts the list box itself, which the deletion must have filled again; listed reads the
    // tables and would not notice a stale entry.
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 401, LB_GETCOUNT, 0, 0), 1);
}

}  // namespace
