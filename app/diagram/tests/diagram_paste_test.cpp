// Paste of the copied block: drawing only (Stops keep objects), connectors already drawn at the same
// place left out, the refusals that keep paste mode on, the grid scaling, and the Roles a paste
// outside a design flow removes (only its own). Paste Special: numbers already taken, new keys for
// the records and the references that follow them, and the design rows of pasted Tasks, Processes
// and Roles.
#include "app/diagram/editor_state.h"
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/object_dialogs.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class DiagramPasteFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        setInt(0, 16, 20);  // grid step
        setByte(0, 21, 0);  // no grid shown: the shapes below lie off its cell centres
    }
    void TearDown() override {
        ReleaseClipboardProcess();
        DiagramFixture::TearDown();
    }
    // A Task (element 1) joined to a Stop (element 2), copied.
    void copyTaskAndStop() {
        addElementRecord(1, 1, 0, "Pack", "01");
        addElementRecord(2, 11, 0, "End", "01");
        addLinkRecord(11, 1, 2);
        draw({{7, 168, 120, 300, 120, 11, 3}}, {{1, 100, 100, 168, 140, 1, 1}, {11, 300, 100, 340, 140, 2, 2}});
        CopyDiagramSelection({50, 50, 400, 200});
        ASSERT_EQ(BeginPasteMode(0), 0);
    }
    static int32_t paste(int32_t x, int32_t y, int16_t depth = 1) {
        LevelState level;
        level.levelDepth = depth;
        return PasteDiagramSelection(0, x, y, level);
    }
    // Indexes of the elements whose top-left corner is at the point.
    static std::vector<int32_t> at(int32_t x, int32_t y) {
        std::vector<int32_t> found;
        for (int32_t i = 35; i < elementCount(); ++i)
            if (field(i, 0) == x && field(i, 4) == y) found.push_back(i);
        return found;
    }
};

TEST_F(DiagramPasteFixture, Paste_PlacesTheDrawingWithObjectsOnlyOnStops) {
    copyTaskAndStop();
    const int32_t before = elementCount();
    EXPECT_EQ(paste(410, 405), 0);
    EXPECT_EQ(elementCount(), before + 3);
    EXPECT_FALSE(DiagramEditor().pasteMode);
    const std::vector<int32_t> task = at(400, 400), stop = at(600, 400), connector = at(468, 420);
    ASSERT_EQ(task.size(), 1u);
    ASSERT_EQ(stop.size(), 1u);
    ASSERT_EQ(connector.size(), 1u);
    EXPECT_EQ(field(task[0], 8), 468);
    EXPECT_EQ(field(task[0], 31), 0);
    EXPECT_EQ(field(connector[0], 31), 0);
    EXPECT_EQ(field(stop[0], 31) & 0xFFFF, 3);  // a new Stop record
    EXPECT_TRUE(recordExists(15, 1, 3));
    EXPECT_GT(field(task[0], 27), 3);
    EXPECT_NE(field(task[0], 27), field(stop[0], 27));
}

TEST_F(DiagramPasteFixture, Paste_LeavesOutAConnectorAlreadyDrawnAtTheSamePlace) {
    copyTaskAndStop();
    // A loose connector exactly where the pasted one would go.
    {
        std::vector<uint8_t> e(53, 0);
        bytes::store_i32(e.data(), 0, 468);
        bytes::store_i32(e.data(), 4, 420);
        bytes::store_i32(e.data(), 8, 600);
        bytes::store_i32(e.data(), 12, 420);
        e[20] = 7;
        ASSERT_GE(AppendDiagramElement(e.data()), 0);
    }
    const int32_t before = elementCount();
    EXPECT_EQ(paste(400, 400), 0);
    EXPECT_EQ(elementCount(), before + 2);
    EXPECT_EQ(at(468, 420).size(), 1u);
}

TEST_F(DiagramPasteFixture, Refusals_ShowTheirMessageAndKeepPasteModeOn) {
    struct Case {
        const char* what;
        int32_t x, y;
        int16_t depth;
        const char* text;
    };
    const Case cases[] = {
        {"inner level", 400, 400, 2, "The copied drawing can be pasted only on the top level."},
        {"over the task", 80, 80, 1, "There is no room for the copied drawing at this place."},
        {"past the drawing", 2980, 400, 1, "There is no room for the copied drawing at this place."},
    };
    copyTaskAndStop();
    const int32_t before = elementCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(paste(c.x, c.y, c.depth), 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_NE(presenter_->boxes()[0].text.find(c.text), std::string::npos) << presenter_->boxes()[0].text;
        EXPECT_TRUE(DiagramEditor().pasteMode);
        EXPECT_EQ(elementCount(), before);
    }
}

TEST_F(DiagramPasteFixture, OtherKindOfProcess_IsRefused) {
    copyTaskAndStop();
    const int32_t scenario = newProcess("Scenario", 5);
    ASSERT_EQ(SelectCurrentProcess(scenario), 0);
    const int32_t before = elementCount();
    EXPECT_EQ(paste(400, 400), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("cannot be pasted into this kind of process"), std::string::npos);
    EXPECT_EQ(elementCount(), before);
}

TEST_F(DiagramPasteFixture, TwiceTheGrid_DrawsTheBlockTwiceAsLargeAndKeepsThatSize) {
    copyTaskAndStop();
    const int32_t second = newProcess("Second");
    ASSERT_EQ(SelectCurrentProcess(second), 0);
    setInt(0, 16, 40);
    EXPECT_EQ(paste(400, 400), 0);
    ASSERT_EQ(at(400, 400).size(), 1u);
    EXPECT_EQ(field(at(400, 400)[0], 8), 536);
    ASSERT_EQ(BeginPasteMode(0), 0);
    EXPECT_EQ(paste(400, 1200), 0);
    ASSERT_EQ(at(400, 1200).size(), 1u);
    EXPECT_EQ(field(at(400, 1200)[0], 8), 536);
}

TEST_F(DiagramPasteFixture, ThePastedShapesTakeTheScaledDefaultSizeAndTheClipboardKeepsIt) {
    // A Task narrower than its kind's 68 x 40, in the middle of a cell of the usual 136 grid, is
    // fitted to the default size scaled to the destination grid.
    struct Case {
        int32_t grid, width, height;
    };
    const Case cases[] = {{136, 68, 40}, {272, 136, 80}, {68, 34, 20}};
    auto header = [](int32_t offset) {
        ElementArray array;
        return array.ok() ? bytes::load_i32(array.at(0), static_cast<size_t>(offset)) : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        const int32_t source = newProcess("From");
        ASSERT_EQ(SelectCurrentProcess(source), 0);
        setInt(0, 16, 136);
        addElementRecord(1, 1, 0, "Pack", "01");
        draw({}, {{1, 174, 184, 234, 224, 1, 1}});
        CopyDiagramSelection({100, 100, 400, 300});
        const int32_t destination = newProcess("Into");
        ASSERT_EQ(SelectCurrentProcess(destination), 0);
        setInt(0, 16, c.grid);
        ASSERT_EQ(BeginPasteMode(0), 0);
        ASSERT_EQ(paste(1000, 1000), 0);
        const int32_t task = elementCount() - 1;
        EXPECT_EQ(field(task, 8) - field(task, 0), c.width);
        EXPECT_EQ(field(task, 12) - field(task, 4), c.height);
        ASSERT_EQ(SelectCurrentProcess(ClipboardProcessId()), 0);
        EXPECT_EQ(header(16), c.grid);
        EXPECT_EQ(header(159 + 106), c.width);  // the Task group's default size
        EXPECT_EQ(header(159 + 106 + 4), c.height);
        EXPECT_EQ(field(35, 8) - field(35, 0), c.width);
    }
}

TEST_F(DiagramPasteFixture, PastedRoles_AreRemovedButTheDestinationsOwnStay) {
    draw({}, {{14, 100, 100, 140, 140, 0, 1}, {14, 100, 1000, 140, 1040, 0, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    ASSERT_EQ(BeginPasteMode(0), 0);
    const int32_t before = elementCount();
    EXPECT_EQ(paste(600, 600), 0);
    EXPECT_EQ(elementCount(), before);
    EXPECT_EQ(at(100, 100).size(), 1u);
    EXPECT_EQ(at(100, 1000).size(), 1u);
}

namespace per = records::element_record;

// An element record with its definition key (table 15).
void AddDefinedElement(int32_t key, uint8_t kind, int32_t definition, const char* name, const char* suffix) {
    records::RecordBuffer r(per::size);
    r.set(per::key, key);
    r.set(per::kind, kind);
    r.set(per::definition, definition);
    r.set(per::name, name);
    r.set(per::number_text, suffix);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
}

std::vector<std::vector<uint8_t>> RecordsOf(int32_t table, int32_t field, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(table, field, key, found);
    return found;
}

std::string TextAt(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(r.data() + offset);
    return std::string(p, strnlen(p, width));
}

// A record of a small table: key at 0, the element (or owner) at 4.
void AddOwnedRow(int32_t table, size_t size, int32_t key, int32_t owner) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, owner);
    ASSERT_EQ(WriteRepoRecordLocked(1, table, r.data()), 0);
}

TEST_F(DiagramPasteFixture, PasteSpecial_ATakenNumberBecomesTheNextAfterTheHighest) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, const char*>> present;  // kind and number of elements of definition 5
        const char* number;
        const char* identifier;
    };
    const Case cases[] = {
        {"number free", {}, "01", ""},
        {"number taken", {{1, "01"}, {1, "04"}}, "05", "Pack_05"},
        {"taken only by another kind", {{8, "01"}}, "01", ""},
        {"other numbers only", {{1, "03"}}, "01", ""},
    };
    AddDefinedElement(1, 1, 5, "Pack", "01");
    draw({}, {{1, 100, 100, 168, 140, 1, 1}});
    CopyDiagramSelection({50, 50, 400, 200});
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t destination = newProcess("Into" + std::to_string(++n));
        ASSERT_EQ(SelectCurrentProcess(destination), 0);
        setInt(0, 16, 20);
        int32_t key = 40;
        for (const auto& [kind, number] : c.present) AddDefinedElement(++key, kind, 5, "Pack", number);
        ASSERT_EQ(BeginPasteMode(1), 0);
        ASSERT_EQ(paste(400, 400), 0);
        const std::vector<int32_t> shape = at(400, 400);
        ASSERT_EQ(shape.size(), 1u);
        const int32_t object = field(shape[0], 31) & 0xFFFF;
        EXPECT_EQ(object, c.present.empty() ? 1 : key + 1);  // the next key of the destination
        const auto pasted = RecordsOf(15, 1, object);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(TextAt(pasted[0], 248, 3), c.number);
        EXPECT_EQ(TextAt(pasted[0], 515, 36), c.identifier);
    }
}

TEST_F(DiagramPasteFixture, PasteSpecial_InAScenarioATakenNumberGivesNoRecord) {
    const int32_t scenario = newProcess("Scenario", 5);
    ASSERT_EQ(SelectCurrentProcess(scenario), 0);
    setInt(0, 16, 20);
    setByte(0, 21, 0);
    AddDefinedElement(1, 1, 5, "Pack", "01");
    AddDefinedElement(2, 1, 6, "Ship", "01");
    draw({}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    // Definition 6 is free again once its element has gone.
    std::vector<uint8_t> ship = RecordsOf(15, 1, 2).front();
    ASSERT_EQ(DeleteRepoRecord(15, ship.data(), 1), 0);
    ASSERT_EQ(BeginPasteMode(1), 0);
    ASSERT_EQ(paste(400, 400), 0);
    ASSERT_EQ(at(400, 400).size(), 1u);
    ASSERT_EQ(at(600, 400).size(), 1u);
    EXPECT_EQ(field(at(400, 400)[0], 31), 0);
    EXPECT_EQ(field(at(600, 400)[0], 31), 2);
    EXPECT_TRUE(RecordsOf(15, 1, 3).empty());
}

TEST_F(DiagramPasteFixture, PasteSpecial_RecordsTakeNewKeysAndReferencesFollowThem) {
    AddDefinedElement(1, 1, 5, "Pack", "01");
    AddDefinedElement(2, 1, 6, "Ship", "01");
    addLinkRecord(11, 1, 2);
    AddOwnedRow(66, 28, 7, 1);  // staff assignment of Pack
    AddOwnedRow(94, 70, 3, 1);  // settings of Pack, named by its byte 611
    {
        std::vector<uint8_t> pack = RecordsOf(15, 1, 1).front();
        bytes::store_i32(pack.data(), 611, 3);
        bytes::store_i32(pack.data(), 396, 9);
        ASSERT_EQ(WriteRepoRecordLocked(2, 15, pack.data()), 0);
    }
    // Expression 9: Pack's field 201 equals 5.
    {
        std::vector<uint8_t> row(94, 0);
        bytes::store_i32(row.data(), 0, 9);
        std::memcpy(row.data() + 4, "00", 3);
        row[7] = 8;
        row[8] = '1';
        row[9] = 1;
        bytes::store_i32(row.data(), 10, 1);
        bytes::store_i32(row.data(), 14, 201);
        bytes::store_i32(row.data(), 18, -1);
        row[46] = '0';
        row[47] = 1;
        bytes::store_i32(row.data(), 48, 5);
        ASSERT_EQ(WriteRepoRecordLocked(1, 69, row.data()), 0);
    }
    draw({{7, 168, 120, 300, 120, 11, 3}}, {{1, 100, 100, 168, 140, 1, 1}, {1, 300, 100, 368, 140, 2, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    const int32_t destination = newProcess("Into");
    ASSERT_EQ(SelectCurrentProcess(destination), 0);
    setInt(0, 16, 20);
    for (int32_t key : {1, 2, 3}) AddDefinedElement(key, 13, 0, "Note", "");
    addLinkRecord(11, 1, 2);
    ASSERT_EQ(BeginPasteMode(1), 0);
    ASSERT_EQ(paste(400, 400), 0);
    const std::vector<int32_t> pack = at(400, 400), ship = at(600, 400), connector = at(468, 420);
    ASSERT_EQ(pack.size(), 1u);
    ASSERT_EQ(ship.size(), 1u);
    ASSERT_EQ(connector.size(), 1u);
    EXPECT_EQ(field(pack[0], 31), 4);
    EXPECT_EQ(field(ship[0], 31), 5);
    EXPECT_EQ(field(connector[0], 31), 12);
    EXPECT_EQ(linkField(12, 12), 4);
    EXPECT_EQ(linkField(12, 20), 5);
    EXPECT_EQ(linkField(11, 12), 1);  // the destination's own link is untouched
    const auto staff = RecordsOf(66, 0, 1);
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(bytes::load_i32(staff[0].data(), 4), 4);
    const auto packRecord = RecordsOf(15, 1, 4);
    ASSERT_EQ(packRecord.size(), 1u);
    EXPECT_EQ(bytes::load_i32(packRecord[0].data(), 611), 1);  // the destination's first settings record
    const int32_t expression = bytes::load_i32(packRecord[0].data(), 396);
    EXPECT_NE(expression, 0);
    const auto rows = RecordsOf(69, 0, expression);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(bytes::load_i32(rows[0].data(), 10), 4);  // the field reference follows Pack
    EXPECT_EQ(bytes::load_i32(rows[0].data(), 14), 201);
}

TEST_F(DiagramPasteFixture, PasteSpecial_ASubProcessOfTheDestinationItselfGetsNoRecordAndItsConnectorsNoLinks) {
    AddDefinedElement(1, 1, 5, "Pack", "01");
    const int32_t destination = newProcess("Into");
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    {
        records::RecordBuffer r(per::size);
        r.set(per::key, 2);
        r.set(per::kind, uint8_t{4});
        r.set(per::process, destination);
        r.set(per::name, "Into");
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    addLinkRecord(11, 1, 2);
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    draw({{7, 168, 120, 300, 120, 11, 3}}, {{1, 100, 100, 168, 140, 1, 1}, {4, 300, 100, 368, 140, 2, 2}});
    CopyDiagramSelection({50, 50, 400, 200});
    ASSERT_EQ(SelectCurrentProcess(destination), 0);
    setInt(0, 16, 20);
    ASSERT_EQ(BeginPasteMode(1), 0);
    ASSERT_EQ(paste(400, 400), 0);
    ASSERT_EQ(at(600, 400).size(), 1u);
    ASSERT_EQ(at(468, 420).size(), 1u);
    EXPECT_EQ(field(at(400, 400)[0], 31), 1);
    EXPECT_EQ(field(at(600, 400)[0], 31), 0);
    EXPECT_EQ(field(at(468, 420)[0], 31), 0);
    EXPECT_EQ(RecordsOf(15, 1, 2).size(), 0u);
}

TEST_F(DiagramPasteFixture, ToolboxMovedFromTheTopToTheLeft_ShiftsTheBlockByItsWidthOnce) {
    setByte(0, 22, 1);  // copied beside a toolbox on top
    addElementRecord(1, 1, 0, "Pack", "01");
    draw({}, {{1, 100, 100, 168, 140, 1, 1}});
    CopyDiagramSelection({50, 50, 400, 200});
    const int32_t destination = newProcess("Into");
    ASSERT_EQ(SelectCurrentProcess(destination), 0);
    setInt(0, 16, 20);
    setByte(0, 22, 2);  // pasted beside a toolbox on the left, 23 wide
    HWND box = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 23, 300, 0, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    CurrentDiagram().toolboxWindow = box;
    ASSERT_EQ(BeginPasteMode(0), 0);
    EXPECT_EQ(paste(400, 400), 0);
    EXPECT_EQ(at(423, 377).size(), 1u);
    ASSERT_EQ(BeginPasteMode(0), 0);
    EXPECT_EQ(paste(400, 800), 0);
    EXPECT_EQ(at(423, 777).size(), 1u);
    CurrentDiagram().toolboxWindow = 0;
    DestroyWindow(box);
}

// The shapes that were given a design row: their objects, in the order the rows reached them.
std::vector<int32_t>& RowAppliedObjects() {
    static std::vector<int32_t> objects;
    return objects;
}
int32_t RecordRowApplied(int32_t index, const uint8_t*) {
    ElementArray array;
    RowAppliedObjects().push_back(array.isElement(index) ? ElementObjectId(array.at(index)) : -1);
    return 0;
}

TEST_F(DiagramPasteFixture, PasteSpecial_GivesPastedTasksProcessesAndRolesTheirDesignRowOnlyInADesignFlow) {
    struct Case {
        const char* what;
        uint8_t destinationKind;
        bool role;  // a Role copied, else a Task and a Process
        int32_t x;  // Roles go into the first column of a design flow, the rest beside it
        std::vector<int32_t> applied;
    };
    // Pasted tasks take the row of the destination's Role above them; a pasted Role's row is given
    // to the destination's task (object 7) below it.
    const Case cases[] = {
        {"task and process into a design flow", 4, false, 400, {1, 2}},
        {"task and process into a plain process", 3, false, 400, {}},
        {"role into a design flow", 4, true, 0, {7}},
        {"role into a plain process", 3, true, 0, {}},
    };
    const RowAssignmentApplier applierBefore = SetRowAssignmentApplier(RecordRowApplied);
    AddDefinedElement(1, 1, 5, "Pack", "01");
    AddDefinedElement(2, 4, 0, "Ship", "01");
    AddDefinedElement(3, 14, 0, "Buyer", "");
    draw({}, {{1, 100, 100, 168, 140, 1, 1}, {4, 300, 100, 368, 140, 2, 2}, {14, 100, 300, 140, 340, 3, 3}});
    const int32_t source = processId_;
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SelectCurrentProcess(source), 0);
        CopyDiagramSelection(c.role ? RECT{50, 250, 200, 400} : RECT{50, 50, 400, 200});
        const int32_t destination = newProcess("Rows" + std::to_string(++n), c.destinationKind);
        ASSERT_EQ(SelectCurrentProcess(destination), 0);
        setInt(0, 16, 20);
        if (c.role) draw({}, {{1, 100, 480, 168, 520, 7, 7}});
        else draw({}, {{14, 0, 360, 40, 380, 0, 9}});
        ASSERT_EQ(BeginPasteMode(1), 0);
        RowAppliedObjects().clear();
        ASSERT_EQ(paste(c.x, 400), 0);
        EXPECT_EQ(RowAppliedObjects(), c.applied);
    }
    SetRowAssignmentApplier(applierBefore);
}

}  // namespace
