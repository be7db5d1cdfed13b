// Copy into the hidden clipboard process: the strict band test, connectors that lose an end, the
// use count of a phi shown twice, the move to the first grid cell, a copy with every process slot
// taken, the records that hang on a copied Task, and a Choice copied without what leads into it.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <vector>

namespace {

// What the clipboard process holds, read with it current for a moment.
struct ClipboardContents {
    int32_t elements = 0;
    int32_t lastConnector = 0;
    std::vector<std::vector<uint8_t>> shapes;
};

class DiagramCopyFixture : public DiagramFixture {
protected:
    void TearDown() override {
        ReleaseClipboardProcess();
        DiagramFixture::TearDown();
    }
    ClipboardContents clipboard() {
        ClipboardContents c;
        const int32_t back = CurrentProcessId();
        if (ClipboardProcessId() == 0 || SelectCurrentProcess(ClipboardProcessId()) != 0) return c;
        c.elements = elementCount();
        c.lastConnector = lastConnector();
        for (int32_t i = c.lastConnector + 1; i < c.elements; ++i) c.shapes.push_back(element(i));
        SelectCurrentProcess(back);
        return c;
    }
    template <typename Check>
    void inClipboard(Check check) {
        const int32_t back = CurrentProcessId();
        ASSERT_EQ(SelectCurrentProcess(ClipboardProcessId()), 0);
        check();
        SelectCurrentProcess(back);
    }
};

int32_t ShapeInt(const std::vector<uint8_t>& e, size_t offset) { return bytes::load_i32(e.data(), offset); }

TEST_F(DiagramCopyFixture, Band_CopiesOnlyWhatLiesStrictlyInside) {
    struct Case {
        const char* what;
        RECT band;
        int32_t shapes, connectors;
        bool link;
    };
    const Case cases[] = {
        {"both tasks inside", {50, 50, 400, 200}, 2, 1, true},
        {"band on the first task's left edge", {100, 50, 400, 200}, 1, 0, false},
        {"band on the second task's right edge", {50, 50, 368, 200}, 1, 0, false},
        {"band on the top edges", {50, 100, 400, 200}, 0, 0, false},
    };
    addElementRecord(1, 1, 0, "Pack", "01");
    addElementRecord(2, 1, 0, "Ship", "01");
    addLinkRecord(11, 1, 2);
    draw({{7, 168, 120, 300, 120, 11, 20}}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyDiagramSelection(c.band);
        ASSERT_NE(ClipboardProcessId(), 0);
        EXPECT_EQ(CurrentProcessId(), processId_);
        const ClipboardContents got = clipboard();
        EXPECT_EQ(static_cast<int32_t>(got.shapes.size()), c.shapes);
        EXPECT_EQ(got.lastConnector - 34, c.connectors);
        inClipboard([&] {
            EXPECT_EQ(recordExists(17, 0, 11), c.link);
            if (c.link) {
                EXPECT_EQ(linkField(11, 12), 1);
                EXPECT_EQ(linkField(11, 20), 2);
            }
        });
    }
    EXPECT_TRUE(IsDiagramCommandAvailable(1));
}

TEST_F(DiagramCopyFixture, LinkToAnUncopiedTarget_KeepsItsSourceAndLosesItsTarget) {
    addElementRecord(1, 1, 0, "Pack", "01");
    addElementRecord(2, 1, 0, "Ship", "01");
    // The connector ends on a copied shape that has no record: the link's target is cleared.
    addLinkRecord(11, 1, 2);
    draw({{7, 168, 120, 300, 120, 11, 20}}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 0, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    inClipboard([&] {
        EXPECT_EQ(linkField(11, 12), 1);
        EXPECT_EQ(linkField(11, 20), 0);
        EXPECT_TRUE(recordExists(15, 1, 1));
        EXPECT_FALSE(recordExists(15, 1, 2));
    });
}

TEST_F(DiagramCopyFixture, PhiShownTwice_GivesOnePhiUseWithCountTwo) {
    namespace pu = records::phi_use_record;
    records::RecordBuffer use(pu::size);
    use.set(pu::key, 7);
    use.set(pu::use_count, 5);
    use.set(pu::kind, uint8_t{6});
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
    draw({}, {{6, 100, 100, 140, 140, 7, 1}, {6, 300, 100, 340, 140, 7, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    inClipboard([&] {
        int32_t key = 7;
        RepoReply found = RunRepoRequest(repo_op::FindAll, 16, 0, pu::key_index, &key);
        ASSERT_EQ(found.status, 0);
        EXPECT_EQ(found.count, 1);
        std::vector<uint8_t> r(126);
        if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            std::memcpy(r.data(), p, r.size());
            GlobalUnlock(found.block);
        }
        GlobalFree(found.block);
        EXPECT_EQ(bytes::load_i32(r.data(), 66), 2);
    });
}

TEST_F(DiagramCopyFixture, Block_MovesToTheFirstGridCellKeepingItsOffset) {
    setInt(0, 16, 20);  // grid step
    draw({{7, 173, 145, 305, 145, 0, 3}}, {{1, 105, 130, 173, 170, 0, 1}, {1, 305, 125, 373, 165, 0, 2}});
    setInt(35, 16, 240);  // the connector's elbow
    CopyDiagramSelection({50, 50, 500, 300});
    const ClipboardContents got = clipboard();
    ASSERT_EQ(got.shapes.size(), 2u);
    EXPECT_EQ(ShapeInt(got.shapes[0], 0), 5);
    EXPECT_EQ(ShapeInt(got.shapes[0], 4), 10);
    EXPECT_EQ(ShapeInt(got.shapes[1], 0), 205);
    EXPECT_EQ(ShapeInt(got.shapes[1], 4), 5);
    inClipboard([&] {
        EXPECT_EQ(field(35, 0), 73);
        EXPECT_EQ(field(35, 16), 140);
        EXPECT_EQ(field(0, 16), 20);
    });
}

TEST_F(DiagramCopyFixture, SecondCopy_ClosesTheFirstClipboardProcess) {
    draw({}, {{1, 100, 100, 168, 140, 0, 1}});
    auto openSlots = [] {
        int32_t n = 0;
        for (const auto& slot : ProcessSlots().slots) n += slot.state != slot_state::Free ? 1 : 0;
        return n;
    };
    const int32_t before = openSlots();
    CopyDiagramSelection({50, 50, 400, 200});
    EXPECT_EQ(openSlots(), before + 1);
    CopyDiagramSelection({50, 50, 400, 200});
    EXPECT_EQ(openSlots(), before + 1);
    EXPECT_NE(ClipboardProcessId(), 0);
    EXPECT_EQ(CurrentProcessId(), processId_);
    ReleaseClipboardProcess();
    EXPECT_EQ(openSlots(), before);
}

TEST_F(DiagramCopyFixture, NoBand_CopiesNothing) {
    draw({}, {{1, 100, 100, 168, 140, 0, 1}});
    CopyDiagramSelection({-1, 0, 0, 0});
    EXPECT_EQ(ClipboardProcessId(), 0);
    EXPECT_FALSE(IsDiagramCommandAvailable(1));
}

TEST_F(DiagramCopyFixture, EverySlotTaken_TellsTheUserAndCopiesNothing) {
    draw({}, {{1, 100, 100, 168, 140, 0, 1}});
    auto& slots = ProcessSlots().slots;
    std::vector<size_t> taken;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].state != slot_state::Free) continue;
        slots[i].state = slot_state::Opened;
        slots[i].id = 1000 + static_cast<int32_t>(i);
        taken.push_back(i);
    }
    CopyDiagramSelection({50, 50, 400, 200});
    for (size_t i : taken) {
        slots[i].state = slot_state::Free;
        slots[i].id = 0;
    }
    EXPECT_EQ(ClipboardProcessId(), 0);
    EXPECT_EQ(CurrentProcessId(), processId_);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("Too many processes are open."), std::string::npos);
    EXPECT_EQ(BeginPasteMode(0), 1);
}

// A row of a small table: key at 0, its owner (element or parent row) at 4, one more field.
void AddCopyRow(int32_t table, size_t size, int32_t key, int32_t owner, size_t at = 0, int32_t value = 0) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, owner);
    if (at != 0) bytes::store_i32(r.data(), at, value);
    ASSERT_EQ(WriteRepoRecordLocked(1, table, r.data()), 0);
}

std::vector<std::vector<uint8_t>> CopyRowsOf(int32_t table, int32_t field, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(table, field, key, found);
    return found;
}

TEST_F(DiagramCopyFixture, Task_BringsTheRecordsThatHangOnIt) {
    addElementRecord(1, 1, 0, "Pack", "01");
    AddCopyRow(66, 28, 5, 1);            // staff assignment
    AddCopyRow(66, 28, 15, 99);          // another element's
    AddCopyRow(18, 58, 6, 1, 12, 9);     // task values, naming phi use 9
    AddCopyRow(19, 38, 7, 6);            // row of the task values
    AddCopyRow(21, 47, 8, 1, 8, 6);      // role assignment of the task values
    AddCopyRow(23, 81, 9, 1, 44, 300);   // transaction naming field 300
    AddCopyRow(24, 37, 10, 9);           // its accounting entry
    AddCopyRow(64, 56, 11, 300);         // the variable of field 300
    AddCopyRow(64, 56, 16, 301);         // another variable
    AddCopyRow(94, 70, 12, 1);           // settings
    AddCopyRow(96, 80, 13, 1);
    AddCopyRow(83, 26, 14, 1, 12, 1);    // a procedure of type 1
    AddCopyRow(83, 26, 17, 1, 12, 3);    // one of type 3: the process keeps none of its own
    draw({}, {{1, 100, 100, 168, 140, 1, 1}});
    CopyDiagramSelection({50, 50, 400, 200});
    inClipboard([&] {
        struct Row {
            int32_t table, key;
            bool copied;
        };
        const Row rows[] = {{66, 5, true},  {66, 15, false}, {18, 6, true},  {19, 7, true},  {21, 8, true},
                            {23, 9, true},  {24, 10, true},  {64, 11, true}, {64, 16, false}, {94, 12, true},
                            {96, 13, true}, {83, 14, true},  {83, 17, false}};
        for (const Row& r : rows) EXPECT_EQ(CopyRowsOf(r.table, 0, r.key).size(), r.copied ? 1u : 0u) << r.table << "/" << r.key;
        EXPECT_EQ(bytes::load_i32(CopyRowsOf(18, 0, 6).front().data(), 12), 0);
        // The procedures: a new type-3 record, then the type-1 one.
        const auto procedures = CopyRowsOf(83, 1, 1);
        ASSERT_EQ(procedures.size(), 2u);
        int32_t types = 0;
        for (const auto& p : procedures) types += p[12];
        EXPECT_EQ(types, 4);
    });
}

TEST_F(DiagramCopyFixture, ChoiceWithoutItsIncomingConnector_LosesItsObject) {
    addElementRecord(2, 8, 0, "Ask", "01");
    addElementRecord(3, 12, 0, "Yes", "01");
    addElementRecord(4, 12, 0, "No", "01");
    draw({{7, 140, 120, 300, 120, 0, 4}},
         {{8, 100, 100, 140, 140, 2, 1}, {12, 300, 100, 340, 140, 3, 2}, {12, 300, 200, 340, 240, 4, 3}});
    CopyDiagramSelection({50, 50, 400, 300});
    const ClipboardContents got = clipboard();
    ASSERT_EQ(got.shapes.size(), 3u);
    EXPECT_EQ(ShapeInt(got.shapes[1], 31) & 0xFFFF, 3);
    EXPECT_EQ(ShapeInt(got.shapes[2], 31) & 0xFFFF, 0);
}

// A Task's field mapping comes along when a phi the Task reaches carries the mapped field, however
// many phis the Task feeds (an imported shape may carry more than 60 connectors). Each case has its
// own phis, field and records.
TEST_F(DiagramCopyFixture, FieldMapping_OfAPhiPastTheSixtiethOfItsTask_ComesAlong) {
    int32_t n = 0;
    for (const int phis : {60, 61, 80}) {
        SCOPED_TRACE(phis);
        ++n;
        ASSERT_NE(newProcess("Feeds " + std::to_string(phis)), 0);
        addElementRecord(n, 1, 0, "Pack", "01");
        const int32_t base = 1000 * n, last = base + phis - 1, field = 300 + n;  // the last phi carries the field
        namespace pu = records::phi_use_record;
        records::RecordBuffer use(pu::size);
        use.set(pu::key, last);
        use.set(pu::kind, uint8_t{6});
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
        AddCopyRow(62, 44, 70 + n, last, 8, field);  // phi field: phi use, data field
        AddCopyRow(63, 28, 80 + n, n, 12, field);    // field mapping of the Task to that field
        // A tall Task, each connector level with its phi.
        std::vector<Shape> connectors, shapes{{1, 100, 100, 168, 100 + 30 * phis, n, 1}};
        for (int k = 0; k < phis; ++k) {
            const int32_t top = 100 + 30 * k;
            connectors.push_back({7, 168, top + 10, 300, top + 10, 0});
            shapes.push_back({6, 300, top, 340, top + 20, base + k, 2 + k});
        }
        draw(connectors, shapes);
        CopyDiagramSelection({50, 50, 400, 100 + 30 * phis + 50});
        inClipboard([&] { EXPECT_EQ(CopyRowsOf(63, 0, 80 + n).size(), 1u); });
    }
}

}  // namespace
