// The process graph of the export and the Processes section: the nodes and links built from a
// process's elements and connector links (SOURCE, Sink, the NOOP rule, sub-processes and their
// recursion), the walk's connectors with the conditions of the decisions they pass, the CONTROL
// statements, the process headers of both dialects, the engine-name check, and the settings lines.
#include "export_test_support.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_conditions.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/kvl_process_writers.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/kvl_graph.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/cursor.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/icons.h"
#include "platform/win32/locale.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print_manager.h"
#include "shared/diagramkit/kit_grid.h"
#include "libs/wfexport/space_window.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class KvlProcessGraphTest : public KvlExportFixture {
protected:
    void SetUp() override {
        KvlExportFixture::SetUp();
        // The host's condition conversion (1337) answers the texts of `conditions` by condition id.
        override_->answers[1337] = [this](WPARAM, LPARAM lp) -> LRESULT {
            auto* block = reinterpret_cast<uint8_t*>(lp);
            const int32_t id = bytes::load_i32(block, 0);
            auto it = conditions.find(id);
            const std::string text = it != conditions.end() ? it->second : std::string();
            for (size_t field : {8u, 24u})
                if (auto* out = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, field))))
                    std::snprintf(out, 1500, "%s", text.c_str());
            ++conversions;
            const auto* rows = static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(block, 12)));
            const int32_t count = bytes::load_i32(block, 16);
            std::vector<int32_t> keys;
            for (int32_t i = 0; i < count && rows != nullptr; ++i) keys.push_back(bytes::load_i32(rows, 94 * static_cast<size_t>(i)));
            rowsSeen[id] = keys;
            flagsSeen[id] = bytes::load_i32(block, 20);
            return 0;
        };
        override_->answers[4201] = [this](WPARAM id, LPARAM) -> LRESULT {
            auto it = filterTexts.find(static_cast<int32_t>(id));
            if (it == filterTexts.end()) return 0;
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, it->second.size() + 1);
            std::memcpy(GlobalLock(block), it->second.data(), it->second.size());
            GlobalUnlock(block);
            return static_cast<LRESULT>(block);
        };
    }

    // "Inner", saved and closed, exported inline as a block, with its one task "IS"; its id (0 when
    // a step failed).
    int32_t blockProcess() {
        const int32_t b = newProcess("Inner");
        element(1, "Inner step", 1, "IS");
        uint8_t header[421] = {};
        if (drawElementShape(1, 1) != 0 || ReadCurrentProcessHeader(header) != 0) return 0;
        header[286] = 1;  // exported inline as a block
        if (WriteCurrentProcessHeader(header) != 0 || SaveProcess(b, true) != 0 || CloseProcess(b) != 0) return 0;
        return b;
    }
    // The current process, saved, without elements.
    int32_t bareProcess(const std::string& name) {
        const int32_t id = newProcess(name);
        EXPECT_GT(id, 0);
        EXPECT_EQ(SaveProcess(id, true), 0);
        return id;
    }
    static void element(int32_t key, const std::string& name, uint8_t kind, const std::string& engine = "",
                        int32_t process = 0, const std::function<void(uint8_t*)>& more = {}) {
        addGraphElement(key, name, kind, engine, process, more);
    }
    // A two-way decision whose yes branch carries condition `yes` and whose no branch `no`.
    static void decision(int32_t key, const std::string& name, int32_t yes, int32_t no) {
        element(key, name, 8, "", 0, [yes, no](uint8_t* r) {
            bytes::store_i32(r, 259, 2);
            bytes::store_i32(r, 396, yes);
            bytes::store_i32(r, 400, no);
        });
    }
    static void link(int32_t key, int32_t from, int32_t to, int32_t choice = 0) { addConnectorLink(key, from, to, choice); }
    static void choice(int32_t id, bool yes) { addChoice(id, yes); }
    // A -> D -> B (choice 501, condition 7) and C (choice 502, condition 8).
    void decisionProcess() {
        bareProcess("Route");
        element(1, "Check", 1, "A");
        decision(2, "Amount?", 7, 8);
        element(3, "Approve", 1, "B");
        element(4, "Reject", 1, "C");
        choice(501, true);
        choice(502, false);
        link(1, 1, 2);
        link(2, 2, 3, 501);
        link(3, 2, 4, 502);
    }
    // Writes every process of the export (the release of the target kept) and reads the lines back.
    Lines written(int32_t target, uint8_t option = 0, uint8_t release = 9) {
        options = {0, 1, release, 0};
        view = openExport(target, option);
        EXPECT_NE(view, nullptr);
        if (view == nullptr) return {};
        SendMessageA(view->window, 1224, 18, 0);
        return KvlFileLines(workFile("KVL"));
    }
    // The lines from the first that starts with `first` to the first after it that starts with `last`.
    static Lines Between(const Lines& lines, const std::string& first, const std::string& last) {
        auto from = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
        auto to = from == lines.end() ? lines.end()
                                      : std::find_if(from + 1, lines.end(), [&](const std::string& l) { return l.rfind(last, 0) == 0; });
        return from == lines.end() ? Lines{} : Lines(from, to == lines.end() ? to : to + 1);
    }
    // The lines without the bend points of the connectors (the layout's, tested on their own).
    static Lines WithoutBends(const Lines& lines) {
        Lines kept;
        for (const std::string& l : lines)
            if (l.rfind("\tLAYOUT  XPOS ", 0) != 0 && l.rfind("\t        XPOS ", 0) != 0) kept.push_back(l);
        return kept;
    }
    static std::vector<std::string> Names(const CKvlProcess* p) {
        std::vector<std::string> names;
        for (const CKvlActivityNode* n : p->activities) names.push_back(n->DisplayName());
        return names;
    }
    static std::vector<std::pair<std::string, std::string>> Links(const CKvlProcess* p) {
        std::vector<std::pair<std::string, std::string>> links;
        for (const auto& l : p->links) links.push_back({l->source->DisplayName(), l->target->DisplayName()});
        return links;
    }

    std::map<int32_t, std::string> conditions;
    std::map<int32_t, std::string> filterTexts;
    int32_t conversions = 0;
    std::map<int32_t, std::vector<int32_t>> rowsSeen;  // the keys of the rows each conversion was given
    std::map<int32_t, int32_t> flagsSeen;               // the number flag (block field 5) each was given
    CKvlExportView* view = nullptr;
};

using LinkList = std::vector<std::pair<std::string, std::string>>;

TEST_F(KvlProcessGraphTest, EmptyProcess_SourceAndSink_AndTheNoopRule) {
    struct Case {
        int32_t target;
        uint8_t option;
        std::vector<std::string> nodes;
        LinkList links;
    } cases[] = {
        {13, 1, {"SOURCE", "Sink"}, {}},                                  // a target below 15: no NOOP
        {15, 0, {"SOURCE", "Sink"}, {}},                                  // the option not set
        {15, 1, {"TWCINTERNALNOOP", "SOURCE", "Sink"}, {{"SOURCE", "TWCINTERNALNOOP"}, {"TWCINTERNALNOOP", "Sink"}}},
        {17, 1, {"TWCINTERNALNOOP", "SOURCE", "Sink"}, {{"SOURCE", "TWCINTERNALNOOP"}, {"TWCINTERNALNOOP", "Sink"}}},
    };
    bareProcess("Empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target * 10 + c.option);
        view = openExport(c.target, c.option);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Names(view->root), c.nodes);
        EXPECT_EQ(Links(view->root), c.links);
        if (view->root->noop != nullptr) {
            EXPECT_EQ(view->root->noop->EngineName(), "TWCINTERNALNOOP");
            EXPECT_EQ(view->root->noop->element.data()[416], 1);
            EXPECT_EQ(view->root->noop->element.data()[442], 2);
        }
    }
}

TEST_F(KvlProcessGraphTest, AnActivityNamedTwcInternalNoop_GetsNoNoopNode) {
    bareProcess("Has noop");
    element(1, "Own noop", 1, "twcinternalnoop");
    view = openExport(15, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->root->hasNoopActivity);
    EXPECT_EQ(view->root->noop, nullptr);
    EXPECT_EQ(Names(view->root), (std::vector<std::string>{"Own noop", "SOURCE", "Sink"}));
    EXPECT_EQ(Links(view->root), (LinkList{{"SOURCE", "Own noop"}, {"Own noop", "Sink"}}));
}

TEST_F(KvlProcessGraphTest, OnlyTasksSubProcessesDecisionsAndChoicesAreNodes) {
    bareProcess("Kinds");
    int32_t key = 1;
    for (uint8_t kind : {2, 3, 5, 6, 7, 9, 10, 11}) element(key++, "Kind " + std::to_string(kind), kind);
    element(key, "Task", 1, "T");
    link(1, 1, key);  // a link from an element without a node is skipped
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Names(view->root), (std::vector<std::string>{"Task", "SOURCE", "Sink"}));
    EXPECT_EQ(Links(view->root), (LinkList{{"SOURCE", "Task"}, {"Task", "Sink"}}));
}

TEST_F(KvlProcessGraphTest, ACallsBCallsA_ASecondAppearanceHasNoNode) {
    const int32_t a = bareProcess("Alpha");
    const int32_t b = newProcess("Beta");
    element(1, "Beta step", 1, "BS");
    element(2, "Back to alpha", 4, "", a);
    ASSERT_EQ(drawElementShape(1, 1), 0);  // so that the save keeps the elements
    ASSERT_EQ(drawElementShape(2, 4), 0);
    ASSERT_EQ(SaveProcess(b, true), 0);
    ASSERT_EQ(CloseProcess(b), 0);
    ASSERT_EQ(SelectCurrentProcess(a), 0);
    element(1, "Alpha step", 1, "AS");
    element(2, "Call beta", 1, "", b);  // a task with a sub-process id is a process activity
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->processes.size(), 2u);
    EXPECT_EQ(view->processes[0]->processId, a);
    EXPECT_EQ(view->processes[1]->processId, b);
    EXPECT_EQ(view->root->activities[1], view->processes[1].get()) << "the process activity is the called process";
    EXPECT_EQ(Names(view->processes[1].get()), (std::vector<std::string>{"Beta step", "SOURCE", "Sink"}));
    // Both are written, each with its activities; the call is a PROCESS_ACTIVITY naming Beta.
    const Lines lines = written(13);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("PROCESS '", 0) == 0; }), 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tPROCESS 'Beta'"), lines.end());
}

// A called process of the integration server (kind 3) or the integrator (kind 4) that passes its
// validation is started as a program: its starting element's record goes through the outside
// library's update first, once, by the kind; one that fails is an ordinary sub-process, not updated.
TEST_F(KvlProcessGraphTest, ACalledServerProcessThatPasses_IsAProgramActivityFromTheUpdatedRecord) {
    struct Case {
        uint8_t kind;
        int32_t jy, krovi;  // the validations' answers
        bool program;
        int32_t serverUpdates, kroviUpdates;
    } cases[] = {{3, 0, 0, true, 1, 0}, {4, 0, 0, true, 0, 1}, {4, 0, 1, false, 0, 0}, {3, 1, 1, false, 0, 0}};
    const int32_t called = newProcess("Server side");
    ASSERT_GT(called, 0);
    ASSERT_EQ(SaveProcess(called, true), 0);
    ASSERT_EQ(CloseProcess(called), 0);
    bareProcess("Caller");
    element(1, "Call server", 4, "CS", called);
    uint8_t calledKind = 0;
    override_->answers[2214] = [&](WPARAM, LPARAM lp) -> LRESULT {
        auto* block = reinterpret_cast<uint8_t*>(lp);
        const int32_t process = bytes::load_i32(block, 0);
        bytes::store_i32(block, 4, process == called ? calledKind : GetProcessDiagramKind(process));
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.jy) + std::to_string(c.krovi));
        calledKind = c.kind;
        ResetNorrowForTests();
        SetNorrowValidationForTests(c.jy, c.krovi);
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(view->root->activities.empty());
        EXPECT_EQ(view->root->activities[0]->Type() == KvlNodeType::ProgramActivity, c.program);
        int32_t krovi = -1;
        EXPECT_EQ(NorrowStartingTaskUpdates(&krovi), c.serverUpdates);
        EXPECT_EQ(krovi, c.kroviUpdates);
    }
}

TEST_F(KvlProcessGraphTest, ABlock_IsWrittenInsideItsCaller) {
    const int32_t b = blockProcess();
    ASSERT_GT(b, 0);
    bareProcess("Outer");
    element(1, "Before", 1, "BF");
    element(2, "Group", 4, "GR", b);
    element(3, "After", 1, "AF");
    link(1, 1, 2);
    link(2, 2, 3);
    {
        const Lines lines = WithoutBends(written(13));
        ASSERT_EQ(view->processes.size(), 2u);
        EXPECT_EQ(view->processes[1]->blockFlag, 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("PROCESS '", 0) == 0; }), 1)
            << "a block has no process of its own";
        const Lines block = Between(lines, "BLOCK", "\tEND 'GR'");
        ASSERT_GE(block.size(), 4u);
        EXPECT_EQ(block[0], "BLOCK 'GR'('Default Data Structure','Default Data Structure')");
        EXPECT_NE(std::find(block.begin(), block.end(), "WINDOW VIEW_REFERENCE_POINT XPOS -9108 YPOS 9490"), block.end());
        EXPECT_NE(std::find(block.begin(), block.end(), "PROGRAM_ACTIVITY  'IS'('Default Data Structure','Default Data Structure')"),
                  block.end());
        EXPECT_EQ(std::find(block.begin(), block.end(), "END 'Inner'"), block.end()) << "a block ends with its activity";
        EXPECT_NE(std::find(lines.begin(), lines.end(), "CONTROL FROM 'BF' TO 'GR'"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "CONTROL FROM 'GR' TO 'AF'"), lines.end());
    }
    {
        // The earlier dialect: the block's line group, its WINDOW line, its content and its END, then
        // the caller's connectors and END.
        const Lines lines = WithoutBends(written(18));
        const auto at = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
        const auto blockLine = at("BLOCK 'GR'('Default Data Structure','Default Data Structure')");
        const auto inner = at("PROGRAM_ACTIVITY 'IS'('Default Data Structure','Default Data Structure')");
        const auto end = at("END 'GR'");
        const auto control = at("CONTROL FROM 'BF' TO 'GR'");
        ASSERT_LT(end, static_cast<std::ptrdiff_t>(lines.size()));
        EXPECT_LT(blockLine, inner);
        EXPECT_LT(inner, end);
        EXPECT_LT(end, control);
        EXPECT_EQ(lines.back(), "END 'Outer'");
    }
}

TEST_F(KvlProcessGraphTest, ADecisionsBranches_BecomeTheConnectorsConditions) {
    decisionProcess();
    conditions = {{7, "x > 1"}, {8, "y < 2"}};
    for (int32_t row = 0; row < 2; ++row) {  // the two rows of condition 7 (table 69)
        auto r = Blank(94);
        bytes::store_i32(r.data(), 0, 7);
        bytes::store_text(r.data(), 4, 3, row == 0 ? "00" : "01");
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, r.data()).status, 0);
    }
    const Lines lines = WithoutBends(written(13));
    EXPECT_EQ(rowsSeen[7], (std::vector<int32_t>{7, 7})) << "the host converts the condition from its rows";
    EXPECT_EQ(rowsSeen[8], std::vector<int32_t>{}) << "a condition without rows has none to give";
    // Connectors into SINK (and out of SOURCE) write nothing.
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("SINK"), std::string::npos) << l;
        EXPECT_NE(l.rfind("CONTROL FROM SOURCE", 0), 0u) << l;
    }
    // The connector table of the process: SOURCE -> A without conditions, A -> B and A -> C with theirs.
    const std::string cells = ReadWholeFile(view->connectorPath);
    ASSERT_EQ(cells.size(), 9u * 272u);
    const auto cell = [&cells](size_t i) { return std::string(cells.c_str() + i * 272); };
    EXPECT_EQ((Lines{cell(0), cell(1), cell(2)}), (Lines{"SOURCE ", "Check ", "NULL "}));
    EXPECT_EQ((Lines{cell(3), cell(4), cell(5)}), (Lines{"Check ", "Approve ", "x > 1 "}));
    EXPECT_EQ((Lines{cell(6), cell(7), cell(8)}), (Lines{"Check ", "Reject ", "y < 2 "}));
}

// The host writes inner numbers typed for the exit condition kept in the condition store, plainly
// for a connector's condition: the flag of the conversion block says which.
TEST_F(KvlProcessGraphTest, ExitConditionsAreConvertedWithTheStoresFlag_ConnectorConditionsWithout) {
    decisionProcess();
    conditions = {{7, "x > 1"}, {8, "y < 2"}, {9, "done = 1"}};
    for (int32_t condition : {7, 9}) {
        auto r = Blank(94);
        bytes::store_i32(r.data(), 0, condition);
        bytes::store_text(r.data(), 4, 3, "00");
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, r.data()).status, 0);
    }
    element(5, "Finish", 1, "F", 0, [](uint8_t* r) { bytes::store_i32(r, 400, 9); });
    link(4, 3, 5);
    written(13);
    ASSERT_EQ(flagsSeen.count(9), 1u) << "the exit condition was converted";
    ASSERT_EQ(flagsSeen.count(7), 1u) << "the connector's condition was converted";
    EXPECT_EQ(flagsSeen[9], 1);
    EXPECT_EQ(flagsSeen[7], 0);
}

TEST_F(KvlProcessGraphTest, ConditionLines_QuotesAndOtherwise) {
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"name = \"a", {"CONTROL FROM 'A' TO 'B'", "\t WHEN \"(name = \"\"a)\""}},
        {"OTHERWISE", {"CONTROL FROM 'A' TO 'B'", "\t  OTHERWISE"}},
        {" OTHERWISE", {"CONTROL FROM 'A' TO 'B'", "\t  OTHERWISE"}},
        {"", {"CONTROL FROM 'A' TO 'B'"}},  // a condition the host does not convert adds nothing
    };
    decisionProcess();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        conditions = {{7, c.text}, {8, "y < 2"}};
        Lines expected = c.lines;
        expected.push_back("CONTROL FROM 'A' TO 'C'");
        EXPECT_EQ(Between(WithoutBends(written(13)), "CONTROL FROM 'A' TO 'B'", "CONTROL"), expected);
    }
}

TEST_F(KvlProcessGraphTest, BendPoints_InTheFormOfEachDialect) {
    decisionProcess();
    conditions = {{7, "x > 1"}, {8, "y < 2"}};
    for (int32_t target : {13, 18}) {
        SCOPED_TRACE(target);
        const Lines control = Between(written(target), "CONTROL FROM 'A' TO 'B'", "CONTROL");
        KvlControlConnector* connector = nullptr;
        for (const auto& c : view->root->exportConnectors)
            if (c->from->kvlName == "'A'" && c->to->kvlName == "'B'") connector = c.get();
        ASSERT_NE(connector, nullptr);
        CKitGrid* grid = view->root->window->grid();
        int32_t x1 = 0, y2 = 0, x2 = 0, y1 = 0;
        ConnectorBendPoints(grid->FindLinkByElements(connector->from, connector->to), &x1, &y2, &x2, &y1);
        ASSERT_NE(x1, 0) << "the connector bends in this layout";
        const auto n = [](int32_t v) { return std::to_string(v); };
        const Lines bends = target == 13 ? Lines{"\tLAYOUT  XPOS " + n(x1) + "   YPOS " + n(y1), "\t        XPOS " + n(x2) + "   YPOS " + n(y2)}
                                         : Lines{"\tLAYOUT BEND_AT  XPOS=" + n(x2) + "   YPOS=" + n(y2),
                                                 "\t       BEND_AT  XPOS=" + n(x1) + "   YPOS=" + n(y1)};
        ASSERT_EQ(control.size(), 5u);
        EXPECT_EQ(Lines(control.begin() + 2, control.begin() + 4), bends);
    }
}

// Data items through a decision: a phi use (table 16: id, phi at 4, name at 8) carried by a link
// (its id at 4 of the connector link). A path goes on only along the links of its data item's group;
// a link without data item out of a decision that data items pass gives way to one carrying a copy
// of each, and the connector made along it carries data.
class KvlDataItemsTest : public KvlProcessGraphTest {
protected:
    struct Case {
        std::vector<std::array<int32_t, 5>> links;  // key, from, to, choice, phi use
        Lines present, absent;
        std::vector<std::string> carryingData;  // connectors "from>to" that carry data
    };
    // Pack (1, "A") and Bill (2, "B") into the decision (3), Ship (4, "X") and Invoice (5, "Y") out
    // of it; the phi uses 21 and 22 of two phis.
    void run(const Case& c) {
        bareProcess("Items");
        element(1, "Pack", 1, "A");
        element(2, "Bill", 1, "B");
        decision(3, "Kind?", 7, 8);
        element(4, "Ship", 1, "X");
        element(5, "Invoice", 1, "Y");
        choice(501, true);
        choice(502, false);
        for (const auto& [id, phi, name] : {std::tuple<int32_t, int32_t, const char*>{21, 31, "Parcel"}, {22, 32, "Bill"}}) {
            auto r = Blank(126);
            bytes::store_i32(r.data(), 0, id);
            bytes::store_i32(r.data(), 4, phi);
            bytes::store_padded(r.data(), 8, 36, name);
            bytes::store_text(r.data(), 44, 3, "00");
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, r.data()).status, 0);
        }
        for (const auto& l : c.links) {
            auto r = Blank(137);
            bytes::store_i32(r.data(), 0, l[0]);
            bytes::store_i32(r.data(), 4, l[4]);
            bytes::store_i32(r.data(), 12, l[1]);
            bytes::store_i32(r.data(), 20, l[2]);
            bytes::store_i32(r.data(), 64, l[3]);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
        }
        conditions = {{7, "kind = 1"}, {8, "kind = 2"}};
        const Lines lines = WithoutBends(written(13));
        for (const std::string& line : c.present) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        for (const std::string& line : c.absent) EXPECT_EQ(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        std::vector<std::string> carried;
        for (const auto& connector : view->root->exportConnectors)
            if (connector->carriesData) carried.push_back(connector->from->kvlName.substr(1, 1) + ">" + connector->to->kvlName.substr(1, 1));
        std::sort(carried.begin(), carried.end());
        EXPECT_EQ(carried, c.carryingData);
    }
};

TEST_F(KvlDataItemsTest, TwoGroups_EachGoesOnAlongItsOwnBranchOnly) {
    run({{{1, 1, 3, 0, 21}, {2, 2, 3, 0, 22}, {3, 3, 4, 501, 21}, {4, 3, 5, 502, 22}},
         {"CONTROL FROM 'A' TO 'X'", "CONTROL FROM 'B' TO 'Y'"},
         {"CONTROL FROM 'A' TO 'Y'", "CONTROL FROM 'B' TO 'X'"},
         {"A>X", "B>Y"}});
}

// Pack's item leaves on both branches; Bill, whose link brings none, takes the item that leaves.
TEST_F(KvlDataItemsTest, LinksWithoutDataItem_CarryTheItemsThatPassTheDecision) {
    run({{{1, 1, 3, 0, 21}, {2, 2, 3, 0, 0}, {3, 3, 4, 501, 0}, {4, 3, 5, 502, 21}},
         {"CONTROL FROM 'A' TO 'X'", "CONTROL FROM 'A' TO 'Y'", "CONTROL FROM 'B' TO 'X'", "CONTROL FROM 'B' TO 'Y'"},
         {},
         {"A>X", "A>Y", "B>X", "B>Y"}});
}

// An activity's object-model annotations (table 96: element at 4, model link at 8, class at 12,
// attribute at 16, method at 20, direction at 24, 0 input) become comment lines before its END: the
// class and method that the element's first records name, then each attribute with its direction,
// the names asked of the business-object model of the link (table 95: id, model file at 4).
// Records of a model link the organisation lacks, or without class, say nothing.
TEST_F(KvlProcessGraphTest, ObjectModelAnnotations_BecomeCommentLinesOfTheActivity) {
    tools_.write("orders.uml", "PROCYRA-UML 1\ncategory 2 0 Sales\nclass 10 2 Order\nmethod 20 10 Place\n"
                               "parameter 30 20 amount\nparameter 31 20 receipt\n");
    auto model = Blank(300);
    bytes::store_i32(model.data(), 0, 5);
    bytes::store_text(model.data(), 4, 256, tools_.file("orders.uml"));
    addRecord(95, model);
    bareProcess("Annotated");
    element(1, "Check", 1, "A");
    element(2, "Ship", 1, "B");
    link(1, 1, 2);
    const std::array<int32_t, 7> annotations[] = {
        // key, element, model link, class, attribute, method, direction
        {1, 1, 9, 11, 0, 21, 0},  // a model link the organisation lacks
        {2, 1, 5, 10, 0, 20, 0}, {3, 1, 5, 10, 30, 0, 0}, {4, 1, 5, 10, 31, 0, 1},
        {5, 2, 5, 0, 30, 20, 1},  // no class
    };
    for (const auto& a : annotations) {
        auto r = Blank(80);
        for (size_t i = 0; i < 6; ++i) bytes::store_i32(r.data(), i * 4, a[i]);
        r[24] = static_cast<uint8_t>(a[6]);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 96, 1, 0, r.data()).status, 0);
    }
    const Lines lines = WithoutBends(written(13));
    const auto end = std::find(lines.begin(), lines.end(), "\tEND 'A'");
    ASSERT_NE(end, lines.end()) << testing::PrintToString(lines);
    ASSERT_GE(end - lines.begin(), 4);
    EXPECT_EQ(Lines(end - 4, end), (Lines{"//&&<\tClass =  \"Order\">", "//&&<\tMethod =  \"Place\">", "//&&<\tAttribute =  \"amount\" IN >",
                                         "//&&<\tAttribute =  \"receipt\" OUT>"}));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("//&&", 0) == 0; }), 4);
}

TEST_F(KvlProcessGraphTest, ThreeConditions_WhenAndAndTheClosingAnd) {
    bareProcess("Three");
    element(1, "Start", 1, "A");
    decision(2, "First?", 7, 0);
    decision(3, "Second?", 8, 0);
    decision(4, "Third?", 9, 0);
    element(5, "Done", 1, "B");
    choice(601, true);
    link(1, 1, 2);
    link(2, 2, 3, 601);
    link(3, 3, 4, 601);
    link(4, 4, 5, 601);
    conditions = {{7, "a = 1"}, {8, "b = \"2\""}, {9, "c = 3"}};
    EXPECT_EQ(Between(WithoutBends(written(13)), "CONTROL FROM 'A' TO 'B'", "END"),
              (Lines{"CONTROL FROM 'A' TO 'B'", "\t WHEN \"(a = 1)", "\t  AND      (b = \"\"2\"\")", "\t  AND      (c = 3)\"",
                     "END 'Three'"}));
    // The last condition empty: the WHEN line stays open and a line of its own closes it.
    conditions[9] = "";
    EXPECT_EQ(Between(WithoutBends(written(13)), "CONTROL FROM 'A' TO 'B'", "END"),
              (Lines{"CONTROL FROM 'A' TO 'B'", "\t WHEN \"(a = 1)", "\t  AND      (b = \"\"2\"\")", "\t \"", "END 'Three'"}));
}

TEST_F(KvlProcessGraphTest, TwoProgramActivitiesOfOneEngineName_StopTheExport) {
    bareProcess("Twice");
    element(1, "First", 1, "SAME");
    element(2, "Second", 1, "same");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    const auto boxes = boxesStartingWith("Error in Process ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error in Process Twice \n Both activity First and activity Second \n  has the same NORVIK_Name "
                        "SAME \n  Export will be disabled");
    bool captioned = false;
    for (const auto& box : presenter_->boxes())
        if (box.text == boxes[0]) captioned = box.caption == "Error";
    EXPECT_TRUE(captioned);
    EXPECT_EQ(view->toolBar->buttons[5]->state, KitButtonDisabled);
}

TEST_F(KvlProcessGraphTest, AnActivityWithoutEngineName_IsNamedByItsElement) {
    bareProcess("Unnamed");
    element(1, "Check the order", 1);
    element(2, "Check stock", 1);
    const Lines lines = written(13);
    EXPECT_TRUE(boxesStartingWith("Error in Process").empty()) << "two activities without engine names are no duplicates";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PROGRAM_ACTIVITY  'Check the order'('Default Data Structure','Default Data Structure')"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tEND 'Check stock'"), lines.end());
}

TEST_F(KvlProcessGraphTest, ALoopInTheControlFlow_IsNamedAndWritingIsDisabled) {
    bareProcess("Loop");
    element(1, "Enter", 1, "E");
    element(2, "Spin", 1, "S");
    element(3, "Turn", 1, "T");
    element(4, "Leave", 1, "L");
    link(1, 1, 2);
    link(2, 2, 3);
    link(3, 3, 2);
    link(4, 3, 4);
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    const auto boxes = boxesStartingWith("Error in Process Loop");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"Spin\", \"Turn\", \"Leave\""), std::string::npos) << boxes[0];
    EXPECT_EQ(view->toolBar->buttons[5]->state, KitButtonDisabled);
}

// A task no connector touches, beside connected ones, would become a second start: it is named and
// nothing is written. A process of unconnected tasks only starts with each, as before.
TEST_F(KvlProcessGraphTest, AStrayTaskBesideConnectedOnes_IsNamedAndWritingIsDisabled) {
    bareProcess("Flow");
    element(1, "Take", 1, "T");
    element(2, "Ship", 1, "S");
    element(3, "Forgotten", 1, "F");
    link(1, 1, 2);
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    const auto boxes = boxesStartingWith("Error in Process Flow");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"Forgotten\""), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("\"Take\""), std::string::npos) << boxes[0];
    EXPECT_EQ(view->toolBar->buttons[5]->state, KitButtonDisabled);
}

TEST_F(KvlProcessGraphTest, UnconnectedTasksOnly_EachStartsAndTheProcessIsWritten) {
    bareProcess("Loose");
    element(1, "One", 1, "O");
    element(2, "Two", 1, "W");
    const Lines lines = written(13);
    EXPECT_TRUE(boxesStartingWith("Error in Process").empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "END 'Loose'"), lines.end());
}

TEST_F(KvlProcessGraphTest, ANodeWithManyIncomingLinks_IsForwardedOnceAfterTheLast) {
    bareProcess("Wide");
    constexpr int32_t kSources = 160;  // more arrivals than a fixed table of marks would hold
    element(1, "Join", 1, "J");
    for (int32_t i = 0; i < kSources; ++i) {
        element(10 + i, "Feed " + std::to_string(i), 1, "F" + std::to_string(i));
        link(10 + i, 10 + i, 1);
    }
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(boxesStartingWith("Error in Process").empty());
    CKvlActivityNode* join = view->root->activities[0];
    ASSERT_EQ(join->incoming.size(), static_cast<size_t>(kSources));
    ASSERT_EQ(join->walks.size(), 1u);
    EXPECT_EQ(join->walks[0]->state, 6);
    ASSERT_NE(join->exportNode, nullptr);
    EXPECT_EQ(join->exportNode->incomingConnectors.size(), static_cast<size_t>(kSources));
    EXPECT_EQ(join->exportNode->outgoingConnectors.size(), 0u) << "nothing but Sink follows";
}

TEST_F(KvlProcessGraphTest, EarlierDialect_ProcessHeaderAndEnd) {
    bareProcess("P");
    element(1, "Do it", 1, "DoIt");
    const Lines lines = written(18);
    ASSERT_EQ(view->releaseCode, 20300);
    const Lines process = Between(lines, "PROCESS ", "END 'P'");
    ASSERT_FALSE(process.empty());
    EXPECT_EQ(process.front(), "PROCESS 'P' ('Default Data Structure','Default Data Structure')");
    const auto layout = std::find(process.begin(), process.end(), "LAYOUT  GIVEN");
    ASSERT_NE(layout, process.end());
    ASSERT_NE(layout + 1, process.end());
    EXPECT_EQ(*(layout + 1), "WINDOW  '4111 20 78 497 320 4119 0 0 0 0 100 -9108 9490 12 1 0'");
    EXPECT_NE(std::find(process.begin(), process.end(), "PROGRAM_ACTIVITY 'DoIt'('Default Data Structure','Default Data Structure')"),
              process.end());
    EXPECT_NE(std::find(process.begin(), process.end(), "END 'DoIt'"), process.end());
    EXPECT_EQ(process.back(), "END 'P'");
    EXPECT_EQ(lines.back(), "END 'P'");
}

TEST_F(KvlProcessGraphTest, MessagingDialect_TwoBlanksBehindProgramActivity) {
    bareProcess("P");
    element(1, "Do it", 1, "DoIt", 0, [](uint8_t* r) {
        r[416] = 1;  // automatic start
        r[567] = 1;  // when at least one connector is true
        r[417] = 3;  // no exit line
        r[442] = 2;  // priority from the input container
    });
    const Lines lines = written(13);
    EXPECT_EQ(Between(lines, "PROGRAM_ACTIVITY", "\tEND"),
              (Lines{"PROGRAM_ACTIVITY  'DoIt'('Default Data Structure','Default Data Structure')",
                     lines.empty() ? "" : *std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                         return l.rfind("\tLAYOUT   XPOS ", 0) == 0;
                     }),
                     "\tSTART AUTOMATIC WHEN AT_LEAST_ONE CONNECTOR TRUE", "\tPRIORITY DEFINED_IN INPUT_CONTAINER",
                     "\tSYNCHRONIZATION NESTED", "\tEND 'DoIt'"}));
    EXPECT_EQ(Between(lines, "PROCESS 'P'", "WINDOW PAPERSIZE"),
              (Lines{"PROCESS 'P' ('Default Data Structure','Default Data Structure')",
                     "WINDOW VIEW_REFERENCE_POINT XPOS -8500 YPOS 9490", "WINDOW PAPERSIZE WIDTH 20000 HEIGHT 20000"}));
    EXPECT_EQ(lines.back(), "END 'P'");
}

// A process without a settings record of its own (process record byte 643 is 0) has no settings: the
// record of one of its activities (table 94: key at 0, element at 4), whatever its key, is that
// activity's, and a zero there (keep 0 weeks) stays out of the process's statement.
TEST_F(KvlProcessGraphTest, AnActivitysSettingsRecord_IsNotTakenForTheProcesss) {
    const int32_t process = bareProcess("P");
    element(1, "Do it", 1, "DoIt", 0, [](uint8_t* r) { bytes::store_i32(r, 611, 1); });
    auto settings = Blank(70);
    bytes::store_i32(settings.data(), 0, process);  // the activity's record happens to carry the process's number
    bytes::store_i32(settings.data(), 4, 1);
    settings[8] = 1;
    std::memset(settings.data() + 25, 10, 7);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 94, 0, 0, settings.data()).status, 0);
    const Lines lines = written(13);
    const Lines header = Between(lines, "PROCESS 'P'", "PROGRAM_ACTIVITY");
    ASSERT_FALSE(header.empty());
    for (const std::string& l : header) EXPECT_EQ(l.find("KEEP_"), std::string::npos) << l;
    EXPECT_NE(std::find(header.begin(), header.end(), "\tWINDOW SHOW ALL CONNECTORS"), header.end());
}

// An activity's settings are found by its element key alone: an element of key 0 (a damaged file)
// takes the defaults, not a record that carries the process's number.
TEST_F(KvlProcessGraphTest, AnActivityOfElementKeyZero_TakesNoRecordOfTheProcesssNumber) {
    const int32_t process = bareProcess("P");
    element(0, "Do it", 1, "DoIt");
    auto settings = Blank(70);
    bytes::store_i32(settings.data(), 0, process);
    bytes::store_i32(settings.data(), 4, 5);
    std::memset(settings.data() + 9, 1, 28);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 94, 0, 0, settings.data()).status, 0);
    const Lines lines = written(13);
    const Lines activity = Between(lines, "PROGRAM_ACTIVITY", "END 'P'");
    ASSERT_FALSE(activity.empty());
    for (const std::string& l : activity)
        for (const char* word : {"CHECKOUT", "SUBSTITUTION", "KEEP_"}) EXPECT_EQ(l.find(word), std::string::npos) << l;
}

TEST_F(KvlProcessGraphTest, ASubProcessTheHostCannotOpen_IsLeftOutAndNamed) {
    const int32_t b = newProcess("Beta");
    element(1, "Beta step", 1, "BS");
    ASSERT_EQ(drawElementShape(1, 1), 0);
    ASSERT_EQ(SaveProcess(b, true), 0);
    uint8_t record[734] = {};
    ASSERT_EQ(ReadOpenProcessRecord(b, record), 0);
    const std::string file = orgFolder() + bytes::load_text(record, 4, 128);
    ASSERT_EQ(CloseProcess(b), 0);
    ASSERT_TRUE(fs::remove(file)) << file;
    bareProcess("Alpha");
    element(1, "Alpha step", 1, "AS");
    element(2, "Call beta", 4, "", b);
    presenter_->clear();
    const Lines lines = written(13);
    ASSERT_EQ(view->processes.size(), 2u);
    CKvlProcess* beta = view->processes[1].get();
    EXPECT_TRUE(beta->refused);
    EXPECT_FALSE(beta->loaded);
    EXPECT_TRUE(beta->activities.empty()) << "no graph from whatever process is current";
    // Its file is gone, and its name with it: the box names it by the activity that calls it.
    EXPECT_EQ(boxesStartingWith("The process \"Call beta\" could not be opened. It is left out of the export.").size(), 1u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("PROCESS '", 0) == 0; }), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "END 'Alpha'"), lines.end());
}

// The call of a process that could not be opened would name a process the file never defines: it
// stays out, and so do the connectors that reach it; the rest of the caller is written.
TEST_F(KvlProcessGraphTest, TheCallOfASubProcessTheHostCannotOpen_NamesNothingTheFileLacks) {
    const int32_t b = newProcess("Beta");
    element(1, "Beta step", 1, "BS");
    ASSERT_EQ(drawElementShape(1, 1), 0);
    ASSERT_EQ(SaveProcess(b, true), 0);
    uint8_t record[734] = {};
    ASSERT_EQ(ReadOpenProcessRecord(b, record), 0);
    const std::string file = orgFolder() + bytes::load_text(record, 4, 128);
    ASSERT_EQ(CloseProcess(b), 0);
    ASSERT_TRUE(fs::remove(file)) << file;
    bareProcess("Alpha");
    element(1, "Alpha step", 1, "AS");
    element(2, "Call beta", 4, "", b);
    element(3, "Last step", 1, "LS");
    link(1, 1, 2);
    link(2, 2, 3);
    for (const int32_t target : {13, 18}) {
        SCOPED_TRACE(target);
        const Lines lines = written(target);
        std::vector<std::string> defined;
        for (const std::string& l : lines)
            if (l.rfind("PROCESS '", 0) == 0) defined.push_back(l.substr(9, l.find('\'', 9) - 9));
        EXPECT_EQ(defined, std::vector<std::string>{"Alpha"});
        for (const std::string& l : lines) {
            if (l.rfind("\tPROCESS '", 0) == 0) {
                EXPECT_NE(std::find(defined.begin(), defined.end(), l.substr(10, l.find('\'', 10) - 10)), defined.end()) << l;
            }
            EXPECT_EQ(l.find("Call"), std::string::npos) << l;
            EXPECT_EQ(l.find("PROCESS_ACTIVITY"), std::string::npos) << l;
        }
        // The caller's flow goes on past the left-out call: the step after it keeps a connector
        // into it, from the step before, and no connector names an activity the file lacks.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "CONTROL FROM 'AS' TO 'LS'"), 1) << testing::PrintToString(lines);
        for (const std::string& l : lines) {
            if (l.rfind("CONTROL FROM '", 0) != 0) continue;
            const size_t to = l.find(" TO '");
            ASSERT_NE(to, std::string::npos) << l;
            for (const std::string& name : {l.substr(14, l.find('\'', 14) - 14), l.substr(to + 5, l.find('\'', to + 5) - to - 5)})
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                        [&](const std::string& d) {
                                            return d.rfind("PROGRAM_ACTIVITY ", 0) == 0 && d.find(" '" + name + "'(") != std::string::npos;
                                        }))
                    << l;
        }
        // The connector table's rows name the same two steps and nothing of the call.
        const std::string cells = ReadWholeFile(view->connectorPath);
        std::vector<std::string> rows;
        for (size_t at = 0; at + 272 <= cells.size(); at += 272) rows.push_back(std::string(cells.c_str() + at));
        EXPECT_NE(std::find(rows.begin(), rows.end(), "Alpha step "), rows.end()) << testing::PrintToString(rows);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "Last step "), rows.end()) << testing::PrintToString(rows);
        for (const std::string& cell : rows) EXPECT_EQ(cell.find("Call"), std::string::npos) << cell;
    }
}

TEST_F(KvlProcessGraphTest, PositionsFromTheDiagram_ScaleBelowOneCountsAsOne) {
    struct Case {
        int32_t scale;
        int32_t count;
        bool positioned;
        int32_t row, column;
    } cases[] = {{10, 4, true, 20, 30}, {0, 4, true, 200, 300}, {-4, 4, true, 200, 300}, {10, 0, false, 0, 0}};
    bareProcess("Placed");
    element(7, "Placed step", 1, "P");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale * 100 + c.count);
        // The diagram's shapes: record 0 with the scale, a connector (kind 7) and a kind-6 shape
        // naming the element elsewhere, then the element's shape at x 300, y 200.
        std::vector<uint8_t> shapes(4 * 53, 0);
        bytes::store_i32(shapes.data(), 16, c.scale);
        shapes[53 + 20] = 7;
        bytes::store_u16(shapes.data(), 53 + 31, 7);
        bytes::store_i32(shapes.data(), 106 + 0, 900);
        bytes::store_i32(shapes.data(), 106 + 4, 800);
        shapes[106 + 20] = 6;
        bytes::store_u16(shapes.data(), 106 + 31, 7);
        bytes::store_i32(shapes.data(), 159 + 0, 300);
        bytes::store_i32(shapes.data(), 159 + 4, 200);
        shapes[159 + 20] = 1;
        bytes::store_u16(shapes.data(), 159 + 31, 7);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, shapes.size());
        std::memcpy(GlobalLock(block), shapes.data(), shapes.size());
        GlobalUnlock(block);
        override_->answers[1724] = [&](WPARAM, LPARAM lp) -> LRESULT {
            auto* b = reinterpret_cast<uint8_t*>(lp);
            bytes::store_u32(b, 0, static_cast<uint32_t>(block));
            bytes::store_i32(b, 4, c.count);
            bytes::store_i32(b, 8, 1);
            return 0;
        };
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        const CKvlActivityNode* node = view->root->activities[0];
        EXPECT_EQ(node->positioned, c.positioned);
        EXPECT_EQ(node->position[0], c.row);
        EXPECT_EQ(node->position[1], c.column);
        EXPECT_FALSE(view->root->source->positioned);
        DestroyWindow(child_);
        child_ = 0;
        EXPECT_NE(GlobalSize(block), 0u) << "the host's block is never freed by the export";
        GlobalFree(block);
    }
}

TEST_F(KvlProcessGraphTest, ALongConditionOfQuotes_IsDoubledAndCutWithinItsBuffer) {
    decisionProcess();
    conditions = {{7, std::string(1200, '"')}, {8, "y < 2"}};
    const Lines control = Between(WithoutBends(written(13)), "CONTROL FROM 'A' TO 'B'", "CONTROL");
    ASSERT_EQ(control.size(), 3u);
    EXPECT_EQ(control[1], "\t WHEN \"(" + std::string(1499, '"') + ")\"");
}

TEST_F(KvlProcessGraphTest, ProcessTakenFrom_WithoutTheMember_NamesTheProcessPlainly) {
    const int32_t b = newProcess("Beta");
    element(1, "Beta step", 1, "BS");
    ASSERT_EQ(drawElementShape(1, 1), 0);
    ASSERT_EQ(SaveProcess(b, true), 0);
    ASSERT_EQ(CloseProcess(b), 0);
    bareProcess("Alpha");
    element(1, "Call beta", 4, "CB", b, [](uint8_t* r) {
        r[645] = 1;                      // the process comes from a member
        bytes::store_i32(r, 646, 4711);  // that neither structure holds
    });
    const Lines lines = written(13, 0, 5);
    ASSERT_EQ(view->releaseCode, 30400);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tPROCESS 'Beta'"), lines.end());
    for (const std::string& l : lines) EXPECT_EQ(l.find("TAKEN_FROM"), std::string::npos) << l;
}

// A structure Order (701) with the string member Approver (702) and the long member Days (703),
// the roles A (11) and B (12), the person Ann (21) and the organisation Sales (31).
class KvlStaffLinesTest : public KvlProcessGraphTest {
protected:
    void SetUp() override {
        KvlProcessGraphTest::SetUp();
        addRecord(58, Field(701, "Order", 4));
        addRecord(58, Field(702, "Approver", 9));
        addRecord(58, Field(703, "Days", 1));
        addRecord(59, Member(1, 701, 702, 1, "Approver"));
        addRecord(59, Member(2, 701, 703, 2, "Days"));
        addRecord(3, Resource(11, "A", 2));
        addRecord(3, Resource(12, "B", 2));
        auto person = Blank(483);
        bytes::store_i32(person.data(), 0, 21);
        bytes::store_text(person.data(), 52, 36, "Ann");
        addRecord(26, person);
        auto unit = Blank(85);
        bytes::store_i32(unit.data(), 0, 31);
        bytes::store_padded(unit.data(), 4, 36, "Sales");
        addRecord(2, unit);
    }
    static std::vector<uint8_t> Field(int32_t id, const char* name, uint8_t type) {
        auto r = Blank(348);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        bytes::store_text(r.data(), 126, 36, name);
        return r;
    }
    static std::vector<uint8_t> Member(int32_t id, int32_t structure, int32_t field, int32_t position, const char* name) {
        auto r = Blank(222);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        bytes::store_text(r.data(), 17, 36, name);
        return r;
    }
    static std::vector<uint8_t> Resource(int32_t id, const char* name, uint8_t kind) {
        auto r = Blank(218);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        return r;
    }
    // A staff assignment of element 1 (table 66): a role, a person or a member.
    static void staff(int32_t key, int32_t role, int32_t person, int32_t member, uint8_t flag) {
        auto r = Blank(28);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, 1);
        bytes::store_i32(r.data(), 8, role);
        bytes::store_i32(r.data(), 12, person);
        bytes::store_i32(r.data(), 17, member);
        r[21] = flag;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 66, 1, 0, r.data()).status, 0);
    }
    // The process P with the activity DoIt (input structure Order), its record changed by `more`.
    void activity(const std::function<void(uint8_t*)>& more) {
        bareProcess("P");
        element(1, "Do it", 1, "DoIt", 0, [&](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            if (more) more(r);
        });
    }
    Lines statement(int32_t target, uint8_t release = 9) {
        const Lines lines = written(target, 0, release);
        const bool earlier = view != nullptr && view->releaseCode < 30000;
        return Between(lines, earlier ? "PROGRAM_ACTIVITY 'DoIt'" : "PROGRAM_ACTIVITY  'DoIt'", earlier ? "END 'DoIt'" : "\tEND 'DoIt'");
    }
    static bool Has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(KvlStaffLinesTest, RolesNamedAndTakenFromAMember_OneDoneByAndContinuations) {
    activity([](uint8_t* r) { bytes::store_i32(r, 251, 31); });
    staff(1, 11, 0, 0, 0);
    staff(2, 12, 0, 0, 0);
    staff(3, 0, 0, 702, 0);
    const Lines lines = statement(13, 5);
    ASSERT_EQ(view->releaseCode, 30400);
    const auto at = std::find(lines.begin(), lines.end(), "\tDONE_BY  MEMBER OF ROLE 'A'");
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 3, lines.end());
    EXPECT_EQ(*(at + 1), "\t  'B'");
    EXPECT_EQ(*(at + 2), "\t ROLE TAKEN_FROM 'Approver'");
    // The range 0 to 9 writes no LEVEL line; the organisation follows.
    EXPECT_EQ(*(at + 3), "\tDONE_BY ORGANIZATION  'Sales'  MEMBERS_ONLY");
}

TEST_F(KvlStaffLinesTest, OnlyARoleFromAMember_LevelRangeAndNoOrganisation) {
    activity([](uint8_t* r) { bytes::store_i32(r, 423, 2); });
    staff(1, 0, 0, 702, 0);
    Lines lines = statement(13, 5);
    EXPECT_TRUE(Has(lines, "\tDONE_BY  MEMBER OF ROLE TAKEN_FROM 'Approver'"));
    // Each bound stands between blanks inside the line's own " .. ": two blanks on either side.
    EXPECT_TRUE(Has(lines, "\tDONE_BY LEVEL  2  ..  9 "));
    // No organisation: the staff lines end there.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("ORGANIZATION") != std::string::npos; }));
}

TEST_F(KvlStaffLinesTest, EarlierDialect_RolesLevelsAndPersons) {
    activity([](uint8_t* r) {
        bytes::store_i32(r, 423, 2);
        bytes::store_i32(r, 251, 31);
        r[431] = 1;
    });
    staff(1, 11, 0, 0, 0);
    staff(2, 0, 21, 0, 1);
    const Lines lines = statement(18);
    ASSERT_EQ(view->releaseCode, 20300);
    EXPECT_TRUE(Has(lines, "\tDONE_BY MEMBER OF ROLE 'A'"));
    EXPECT_TRUE(Has(lines, "\tDONE_BY LEVEL 2 .. 9"));
    EXPECT_TRUE(Has(lines, "\tDONE_BY ORGANIZATION 'Sales' INCLUDE_CHILD_ORGANIZATIONS"));
}

TEST_F(KvlStaffLinesTest, PersonsNotificationsAndExpiration) {
    activity([](uint8_t* r) {
        r[418] = 7;
        r[432] = 2;  // the manager
        bytes::store_f32(r, 437, 90.5f);
        r[441] = 3;  // minutes
        r[601] = 0;
        bytes::store_f32(r, 482, 0);
        r[486] = 1;
        r[635] = 1;
        bytes::store_i32(r, 636, 703);
    });
    staff(1, 0, 21, 0, 1);
    staff(2, 0, 0, 702, 1);
    const Lines lines = statement(13, 5);
    EXPECT_TRUE(Has(lines, "\tDONE_BY  PERSON 'Ann'"));
    EXPECT_TRUE(Has(lines, "\t PERSON TAKEN_FROM 'Approver'"));
    EXPECT_TRUE(Has(lines, "\tNOTIFICATION TO MANAGER AFTER  90 MINUTES"));
    EXPECT_TRUE(Has(lines, "\tSECOND_NOTIFICATION AFTER  0 DAYS"));
    EXPECT_TRUE(Has(lines, "\tEXPIRATION AFTER  TAKEN_FROM 'Days'"));
}

TEST_F(KvlStaffLinesTest, StarterOfAnotherActivity_NamedByItsQuotedName) {
    bareProcess("P");
    element(1, "Do it", 1, "DoIt", 0, [](uint8_t* r) {
        r[418] = 6;
        bytes::store_i32(r, 419, 2);
    });
    element(2, "Check", 1, "Check");
    link(1, 1, 2);
    Lines lines = written(13, 0, 5);
    EXPECT_TRUE(Has(lines, "\tDONE_BY EXCLUDE STARTER_OF_ACTIVITY 'Check'"));
    lines = written(18);
    EXPECT_TRUE(Has(lines, "\tDONE_BY NOT STARTER_OF_ACTIVITY 'Check'"));
}

// Data connections of the process (table 70) and their mapping steps (table 71) over the structure
// Order of the staff fixture.
class KvlDataConnectorsTest : public KvlStaffLinesTest {
protected:
    static void connection(int32_t key, int32_t from, int32_t to, uint8_t loop = 0, uint8_t noMapping = 0, uint8_t global = 0) {
        auto r = Blank(75);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 8, from);
        bytes::store_i32(r.data(), 12, to);
        r[60] = noMapping;
        r[61] = loop;
        r[62] = global;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 70, 1, 0, r.data()).status, 0);
    }
    static void step(int32_t key, int32_t connection, int32_t group, uint8_t side, int32_t number, int32_t member,
                     int32_t index = -1) {
        auto r = Blank(79);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, connection);
        bytes::store_i32(r.data(), 8, group);
        r[12] = side;
        bytes::store_i32(r.data(), 13, number);
        bytes::store_i32(r.data(), 17, member);
        bytes::store_i32(r.data(), 57, index);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, r.data()).status, 0);
    }
    static void structured(int32_t key, const std::string& engine) {
        element(key, engine, 1, engine, 0, [](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            bytes::store_i32(r, 404, 701);
        });
    }
    // The activity's layout position from its LAYOUT line.
    static std::pair<int32_t, int32_t> LayoutOf(const Lines& statement) {
        int x = 0, y = 0;
        for (const std::string& l : statement)
            if (std::sscanf(l.c_str(), "\tLAYOUT   XPOS=%d   YPOS=%d", &x, &y) == 2 || std::sscanf(l.c_str(), "\tLAYOUT   XPOS %d   YPOS %d", &x, &y) == 2)
                break;
        return {x, y};
    }
};

TEST_F(KvlDataConnectorsTest, TwoMappingsOfOnePair_OneHeaderAndTwoMapLines) {
    bareProcess("P");
    structured(1, "A");
    structured(2, "B");
    link(1, 1, 2);
    connection(1, 1, 2);
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 702);
    step(3, 1, 1, 0, 0, 703, 2);
    step(4, 1, 1, 1, 0, 703);
    const Lines lines = written(13, 0, 5);
    const Lines data = Between(lines, "DATA FROM", "\tMAP 'Days");
    EXPECT_EQ(data, (Lines{"DATA FROM 'A' TO 'B'", "\tMAP 'Approver' TO 'Approver'", "\tMAP 'Days[2]' TO 'Days'"}));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DATA FROM", 0) == 0; }), 1);
    // The data connectors follow the CONTROL statement of the pair.
    const auto control = std::find(lines.begin(), lines.end(), "CONTROL FROM 'A' TO 'B'");
    const auto header = std::find(lines.begin(), lines.end(), "DATA FROM 'A' TO 'B'");
    EXPECT_LT(control, header);

    // The global container's form between two activities writes nothing.
    CKvlProcess* process = view->processes.front().get();
    CKvlActivity* a = process->FindNodeByEngineName("A")->exportNode;
    CKvlActivity* b = process->FindNodeByEngineName("B")->exportNode;
    const std::string path = tools_.file("global.txt");
    HFILE file = _lcreat(path.c_str(), 0);
    WriteDataConnectors(file, a, b, 1);
    WriteDataConnectors(file, a, b, 0);
    _lclose(file);
    EXPECT_EQ(KvlFileLines(path), (Lines{"DATA FROM 'A' TO 'B'", "\tMAP 'Approver' TO 'Approver'", "\tMAP 'Days[2]' TO 'Days'"}));
}

// Data that comes from SOURCE (mapped from the process's input container) to an activity that no
// control link joins to SOURCE is shown in the process's window as a link of its own; it is no
// control connector of the activity and changes no KVL line.
TEST_F(KvlDataConnectorsTest, DataFromSource_ShownAsALinkOfItsOwn) {
    const int32_t id = bareProcess("P");
    structured(1, "A");
    structured(2, "B");
    link(1, 1, 2);
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    bytes::store_i32(record.data(), 448, 701);
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    connection(1, 0, 2);
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 702);
    const Lines lines = written(13, 0, 5);
    ASSERT_NE(view, nullptr);
    CKvlProcess* process = view->processes.front().get();
    ASSERT_NE(process->window, nullptr);
    CKitGrid* grid = process->window->grid();
    ASSERT_NE(grid, nullptr);
    CKvlActivity* b = process->FindNodeByEngineName("B")->exportNode;
    ASSERT_NE(b, nullptr);
    ASSERT_NE(process->sourceExport, nullptr);
    EXPECT_NE(grid->FindLinkByElements(process->sourceExport, b), nullptr) << "the data from SOURCE into B";
    EXPECT_EQ(process->exportDataConnectors.size(), 1u);
    EXPECT_EQ(b->incomingConnectors.size(), 1u) << "only the control connector from A";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("CONTROL FROM", 0) == 0; }), 1);
}

TEST_F(KvlDataConnectorsTest, AnUnmappedPairWritesNothing) {
    bareProcess("P");
    structured(1, "A");
    structured(2, "B");
    link(1, 1, 2);
    connection(1, 1, 2, 0, 1);
    connection(2, 1, 2);
    step(1, 2, 0, 0, 0, 702);
    step(2, 2, 0, 1, 0, 702);
    const Lines lines = written(13, 0, 5);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DATA FROM", 0) == 0; }));
}

TEST_F(KvlDataConnectorsTest, AnActivityOntoItself_LoopAndDefaultWithTheirLayoutLines) {
    bareProcess("P");
    structured(1, "A");
    connection(1, 1, 1);
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 703);
    Lines lines = written(18);
    ASSERT_EQ(view->releaseCode, 20300);
    auto [x, y] = LayoutOf(lines);
    auto end = std::find(lines.begin(), lines.end(), "END 'A'");
    ASSERT_NE(end, lines.end());
    ASSERT_LE(end + 5, lines.end());
    EXPECT_EQ(Lines(end + 1, end + 5),
              (Lines{"DATA FROM 'A' TO 'A'", "\tMAP 'Approver' TO 'Days'",
                     "\tLAYOUT   XPOS " + std::to_string(x + 200) + "   YPOS " + std::to_string(y + 100),
                     "\t         XPOS " + std::to_string(x + 100) + "   YPOS " + std::to_string(y + 200)}));

    lines = written(13, 0, 5);
    end = std::find(lines.begin(), lines.end(), "\tEND 'A'");
    ASSERT_NE(end, lines.end());
    ASSERT_LE(end + 2, lines.end());
    EXPECT_EQ(*(end + 1), "DATA LOOP 'A'");
}

TEST_F(KvlDataConnectorsTest, TheLoopFlag_MakesADefaultConnectorInTheMessagingReleases) {
    bareProcess("P");
    structured(1, "A");
    connection(1, 1, 1, 1);
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 703);
    const Lines lines = written(13, 0, 5);
    auto [x, y] = LayoutOf(lines);
    const auto end = std::find(lines.begin(), lines.end(), "\tEND 'A'");
    ASSERT_NE(end, lines.end());
    ASSERT_LE(end + 5, lines.end());
    EXPECT_EQ(Lines(end + 1, end + 5),
              (Lines{"DATA DEFAULT 'A'", "\tMAP 'Approver' TO 'Days'",
                     "\tLAYOUT   XPOS " + std::to_string(x + 100) + "   YPOS " + std::to_string(y - 200),
                     "\t         XPOS " + std::to_string(x + 200) + "   YPOS " + std::to_string(y - 100)}));
}

// A mapping of one side only that carries a text is an initial value of that side's container: a
// value for the target's input (target side only) or the source's output (source side only), the
// first of two for one member, two quotes as an empty text; the loop form below 30000 is left out.
TEST_F(KvlDataConnectorsTest, OneSidedMappingsWithATextAreContainerInitialValues) {
    bareProcess("P");
    structured(1, "A");
    structured(2, "B");
    link(1, 1, 2);
    const auto text = [](int32_t id, const std::string& value) {
        auto r = Blank(360);
        bytes::store_i32(r.data(), 0, id);
        std::memcpy(r.data() + 5, value.data(), value.size());
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 108, 1, 0, r.data()).status, 0);
    };
    text(901, "Smith");
    text(902, "Jones");
    text(903, "''");
    text(904, "7");
    const auto stepWithText = [](int32_t key, int32_t connectionKey, uint8_t side, int32_t member, int32_t textId) {
        auto r = Blank(79);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, connectionKey);
        r[12] = side;
        bytes::store_i32(r.data(), 17, member);
        bytes::store_i32(r.data(), 57, -1);
        bytes::store_i32(r.data(), 61, textId);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, r.data()).status, 0);
    };
    connection(1, 1, 2);
    stepWithText(1, 1, 1, 702, 901);  // B's input: Approver = Smith
    connection(2, 1, 2);
    stepWithText(2, 2, 1, 702, 902);  // the same member again: left out
    connection(3, 1, 2);
    stepWithText(3, 3, 0, 703, 903);  // A's output: Days = ''
    connection(4, 2, 2, 1);
    stepWithText(4, 4, 1, 703, 904);  // a loop of B, target side: B's output, Days = 7

    Lines lines = written(13, 0, 5);
    const Lines a = Between(lines, "PROGRAM_ACTIVITY  'A'", "\tLAYOUT");
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(Lines(a.begin() + 1, a.end() - 1), (Lines{"\t OUTPUT_CONTAINER", "\t 'Days' INITIAL_VALUE ''"}));
    const Lines b = Between(lines, "PROGRAM_ACTIVITY  'B'", "\tLAYOUT");
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(Lines(b.begin() + 1, b.end() - 1),
              (Lines{"\t INPUT_CONTAINER", "\t 'Approver' INITIAL_VALUE 'Smith'", "\t OUTPUT_CONTAINER",
                     "\t 'Days' INITIAL_VALUE '7'"}));

    lines = written(18);
    ASSERT_EQ(view->releaseCode, 20300);
    const Lines earlier = Between(lines, "PROGRAM_ACTIVITY 'B'", "\tLAYOUT");
    EXPECT_NE(std::find(earlier.begin(), earlier.end(), "\t 'Approver' INITIAL_VALUE 'Smith'"), earlier.end());
    EXPECT_EQ(std::find(earlier.begin(), earlier.end(), "\t OUTPUT_CONTAINER"), earlier.end()) << "no loop form below 30000";
}

// The process's initial values (table 97) by container, in the header for the input and output
// containers and as CONTAINER_INITIALS for the global one, followed by the global container's table
// name and its indexes (tables 109 and 110): a GC_ name is written, any other index is a bare INDEX;
// only the indexes of this process.
TEST_F(KvlDataConnectorsTest, ProcessInitialValuesAndTheGlobalContainersIndexes) {
    const int32_t id = bareProcess("P");
    structured(1, "A");
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    bytes::store_i32(record.data(), 448, 701);
    bytes::store_i32(record.data(), 452, 701);
    bytes::store_i32(record.data(), 652, 701);
    record[656] = 1;
    std::memcpy(record.data() + 657, "ORDERS", 6);
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    const auto add = [](int32_t table, std::vector<uint8_t> r) {
        RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, 0, r.data()).status, 0);
    };
    int32_t running = 0;
    // (owner, side, member, text)
    const std::tuple<int32_t, uint8_t, int32_t, const char*> values[] = {
        {1, 0, 702, "Smith"}, {2, 1, 703, "5"}, {3, 2, 703, "9"}, {4, 0, 799, "lost"}};
    for (const auto& [owner, side, member, value] : values) {
        auto t = Blank(360);
        bytes::store_i32(t.data(), 0, 900 + owner);
        std::memcpy(t.data() + 5, value, std::strlen(value));
        add(108, t);
        auto r = Blank(80);
        bytes::store_i32(r.data(), 0, ++running);
        bytes::store_i32(r.data(), 4, owner);
        bytes::store_i32(r.data(), 12, member);
        r[16] = 1;
        bytes::store_i32(r.data(), 53, -1);
        r[57] = side;
        bytes::store_i32(r.data(), 58, 900 + owner);
        add(97, r);
    }
    // (index, name, members, owning process): the organisation's table 109 names each index's
    // process at offset 28; another process's index over the same structure is not this one's.
    const std::tuple<int32_t, const char*, std::vector<int32_t>, int32_t> indexes[] = {
        {1, "GC_Main", {702, 703}, id}, {2, "Other", {703, 799}, id}, {3, "GC_Foreign", {702}, id + 1}};
    running = 0;
    for (const auto& [index, name, members, owner] : indexes) {
        auto r = Blank(50);
        bytes::store_i32(r.data(), 0, index);
        bytes::store_i32(r.data(), 4, 701);
        std::memcpy(r.data() + 8, name, std::strlen(name));
        bytes::store_i32(r.data(), 28, owner);
        add(109, r);
        for (size_t m = 0; m < members.size(); ++m) {
            auto e = Blank(50);
            bytes::store_i32(e.data(), 0, ++running);
            bytes::store_i32(e.data(), 4, index);
            bytes::store_i32(e.data(), 8, static_cast<int32_t>(m + 1));
            bytes::store_i32(e.data(), 12, members[m]);
            add(110, e);
        }
    }
    const Lines lines = written(13, 0, 6);
    ASSERT_EQ(view->releaseCode, 30500);
    EXPECT_EQ(Between(lines, "\tGLOBAL_CONTAINER RELATED_STRUCTURE", "\t\t\t "),
              (Lines{"\tGLOBAL_CONTAINER RELATED_STRUCTURE 'Order'", "\tCONTAINER_INITIALS ", "\t'Days' INITIAL_VALUE  '9'",
                     "\tTABLE_NAME 'ORDERS'", "\t\tINDEX INDEX_NAME 'GC_Main'", "\t\tRELATED_STRUCTURE_MEMBER 'Approver'",
                     "\t\t\t 'Days'"}));
    const auto other = std::find(lines.begin(), lines.end(), "\t\tINDEX");
    ASSERT_NE(other, lines.end());
    ASSERT_LT(other + 1, lines.end());
    EXPECT_EQ(*(other + 1), "\t\tRELATED_STRUCTURE_MEMBER 'Days'");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "\t\tINDEX INDEX_NAME 'GC_Foreign'"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\tINDEX"), 1);
    EXPECT_EQ(Between(lines, "\tINPUT_CONTAINER ", "\tWINDOW SHOW ALL CONNECTORS"),
              (Lines{"\tINPUT_CONTAINER ", "\t'Approver' INITIAL_VALUE  'Smith'", "\tOUTPUT_CONTAINER ",
                     "\t'Days' INITIAL_VALUE  '5'", "\tWINDOW SHOW ALL CONNECTORS"}));
}

// Under the NOOP rule each initial value's input-side steps (table 97, owner keys 1, 2, ... up to the
// first without records) become a connector from the NOOP node to itself, of kind 2, in the group of
// the NOOP's connector from SOURCE, its path read in the NOOP's output container.
TEST_F(KvlDataConnectorsTest, UnderTheNoopRule_InitialValuesAreTheNoopsOwnConnectors) {
    const int32_t id = bareProcess("P");
    structured(1, "A");
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    bytes::store_i32(record.data(), 448, 701);
    bytes::store_i32(record.data(), 452, 701);
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    const auto add = [](int32_t table, std::vector<uint8_t> r) {
        RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, 0, r.data()).status, 0);
    };
    // (owner key, side, member, text): key 3 has no records, so key 4 is not read; key 2's output
    // side step is no part of its path.
    const std::tuple<int32_t, uint8_t, int32_t, const char*> values[] = {
        {1, 0, 702, "Smith"}, {2, 0, 703, "5"}, {2, 1, 702, "out"}, {4, 0, 703, "9"}};
    int32_t running = 0;
    for (const auto& [owner, side, member, value] : values) {
        auto t = Blank(360);
        bytes::store_i32(t.data(), 0, 900 + ++running);
        std::memcpy(t.data() + 5, value, std::strlen(value));
        add(108, t);
        auto r = Blank(80);
        bytes::store_i32(r.data(), 0, running);
        bytes::store_i32(r.data(), 4, owner);
        bytes::store_i32(r.data(), 12, member);
        r[16] = 1;
        bytes::store_i32(r.data(), 53, -1);
        r[57] = side;
        bytes::store_i32(r.data(), 58, 900 + running);
        add(97, r);
    }
    view = openExport(15, 1);
    ASSERT_NE(view, nullptr);
    CKvlActivityNode* noop = view->root->noop;
    ASSERT_NE(noop, nullptr);
    std::vector<std::pair<std::string, std::string>> own;
    for (const auto& c : noop->dataConnectors) {
        if (c->source != noop || c->target != noop) continue;
        EXPECT_EQ(c->kind, 2);
        EXPECT_FALSE(c->loop);
        EXPECT_EQ(c->group, 0);
        EXPECT_TRUE(c->targetMembers.empty());
        ASSERT_EQ(c->sourceMembers.size(), 1u);
        own.push_back({c->sourceMembers[0]->name, c->mappingText});
    }
    EXPECT_EQ(own, (std::vector<std::pair<std::string, std::string>>{{"Approver", "Smith"}, {"Days", "5"}}));
}

// In the earlier dialect a block's data connectors follow its END line, once its content is
// written, as those of any activity follow its own.
TEST_F(KvlDataConnectorsTest, ABlocksDataConnectors_FollowItsEndInBothDialects) {
    const int32_t b = blockProcess();
    ASSERT_GT(b, 0);
    const int32_t outer = bareProcess("Outer");
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(outer, record.data()), 0);
    bytes::store_i32(record.data(), 452, 701);  // the output container holds the members
    ASSERT_EQ(WriteOpenProcessRecord(outer, record.data()), 0);
    element(2, "Group", 4, "GR", b, [](uint8_t* r) {
        bytes::store_i32(r, 379, 701);
        bytes::store_i32(r, 404, 701);
    });
    connection(1, 2, 0);  // from the block to the process's output
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 703);
    const struct {
        uint8_t target;
        int32_t release;
        const char* end;  // the block statement's last line
    } cases[] = {{18, 20300, "END 'GR'"}, {13, 30102, "\tEND 'GR'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        const Lines lines = written(c.target);
        ASSERT_EQ(view->releaseCode, c.release);
        const auto end = std::find(lines.begin(), lines.end(), c.end);
        ASSERT_NE(end, lines.end());
        ASSERT_LE(end + 3, lines.end());
        EXPECT_EQ((end + 1)->rfind("DATA FROM 'GR' TO ", 0), 0u) << *(end + 1);
        EXPECT_EQ(*(end + 2), "\tMAP 'Approver' TO 'Days'");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DATA FROM 'GR' TO ", 0) == 0; }), 1)
            << "written once";
    }
}

// A block's mappings into the global container follow its END from release 30302 on, and not
// before it.
TEST_F(KvlDataConnectorsTest, ABlocksGlobalDataConnectors_FollowItsEndFromRelease30302) {
    const int32_t b = blockProcess();
    ASSERT_GT(b, 0);
    const int32_t outer = bareProcess("Outer");
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(outer, record.data()), 0);
    bytes::store_i32(record.data(), 652, 701);  // the global container holds the members
    ASSERT_EQ(WriteOpenProcessRecord(outer, record.data()), 0);
    element(2, "Group", 4, "GR", b, [](uint8_t* r) {
        bytes::store_i32(r, 379, 701);
        bytes::store_i32(r, 404, 701);
    });
    connection(1, 2, 0, 0, 0, 1);  // from the block to the global container
    step(1, 1, 0, 0, 0, 702);
    step(2, 1, 0, 1, 0, 703);
    const struct {
        uint8_t choice;
        int32_t release;
        bool written;
    } cases[] = {{2, 30300, false}, {3, 30302, true}, {6, 30500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        const Lines lines = written(13, 0, c.choice);
        ASSERT_EQ(view->releaseCode, c.release);
        const auto end = std::find(lines.begin(), lines.end(), "\tEND 'GR'");
        ASSERT_NE(end, lines.end());
        const auto global = std::find(lines.begin(), lines.end(), "DATA FROM 'GR' TO GLOBAL_CONTAINER 1");
        EXPECT_EQ(global != lines.end(), c.written);
        if (global == lines.end() || !c.written) continue;
        EXPECT_EQ(global, end + 1);
        ASSERT_LT(global + 1, lines.end());
        EXPECT_EQ(*(global + 1), "\tMAP 'Approver' TO 'Days'");
    }
}

TEST_F(KvlDataConnectorsTest, AMemberPathLongerThanThirtySteps_IsRefusedAndNamed) {
    // Structures 1000 .. 1031, each holding the next as its only member.
    for (int32_t i = 0; i <= 31; ++i) addRecord(58, Field(1000 + i, ("S" + std::to_string(i)).c_str(), 4));
    for (int32_t i = 0; i < 31; ++i)
        addRecord(59, Member(100 + i, 1000 + i, 1001 + i, 1, ("M" + std::to_string(i + 1)).c_str()));
    bareProcess("P");
    element(1, "Deep", 1, "Deep", 0, [](uint8_t* r) { bytes::store_i32(r, 404, 1000); });
    structured(2, "B");
    link(1, 1, 2);
    connection(1, 1, 2);
    for (int32_t i = 0; i < 31; ++i) step(1 + i, 1, 0, 0, i, 1001 + i);
    step(40, 1, 0, 1, 0, 702);
    const Lines lines = written(13, 0, 5);
    EXPECT_EQ(boxesStartingWith("The data mapping of \"B\"").size(), 1u);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DATA FROM", 0) == 0; }));
}

// A whole organisation: the process Order (Take order, a decision, the sub-process Ship and the
// activity Reject) and the process Ship it calls, the structure Order, persons with a level and
// roles, the program Calc with two platforms, a domain with a group, a system and servers, a queue
// manager and a node.
class KvlWholeOrganisationTest : public KvlDataConnectorsTest {
protected:
    void organisation() {
        auto role = Resource(41, "Calc", 3);
        addRecord(3, role);
        for (auto [id, kind, path] : {std::tuple{51, 1, "C:\\calc.exe"}, std::tuple{52, 3, "/opt/calc"}}) {
            auto p = Blank(369);
            bytes::store_i32(p.data(), 0, id);
            bytes::store_text(p.data(), 4, 256, path);
            p[260] = static_cast<uint8_t>(kind);
            bytes::store_i32(p.data(), 356, 41);
            addRecord(44, p);
        }
        auto person = Blank(483);
        bytes::store_i32(person.data(), 0, 22);
        bytes::store_text(person.data(), 52, 36, "Bob");
        bytes::store_i32(person.data(), 48, 3);
        bytes::store_text(person.data(), 88, 36, "abc");
        person[466] = 1;
        bytes::store_i32(person.data(), 40, 31);
        addRecord(26, person);
        auto assignment = Blank(32);
        bytes::store_i32(assignment.data(), 0, 1);
        bytes::store_i32(assignment.data(), 4, 22);
        bytes::store_i32(assignment.data(), 8, 11);
        addRecord(27, assignment);
        auto level = Blank(69);
        level[0] = 7;
        bytes::store_i32(level.data(), 1, 900);
        bytes::store_text(level.data(), 5, 36, "Senior");
        bytes::store_i32(level.data(), 41, 3);
        addRecord(6, level);
        const auto node = [](int32_t id, const char* name, uint8_t kind, int32_t parent) {
            auto r = Blank(200);
            bytes::store_i32(r.data(), 0, id);
            bytes::store_text(r.data(), 4, 10, name);
            r[14] = kind;
            bytes::store_i32(r.data(), 16, parent);
            return r;
        };
        addRecord(90, node(1, "Dom", 0, 0));
        auto group = node(2, "Grp", 1, 1);
        group[140] = 1;
        addRecord(90, group);
        auto system = node(3, "Sys", 2, 2);
        system[140] = 1;
        addRecord(90, system);
        for (auto [id, name, kind] : {std::tuple{10, "Clean", 0}, std::tuple{11, "Exec", 3}}) {
            auto r = Blank(280);
            bytes::store_i32(r.data(), 0, id);
            bytes::store_text(r.data(), 4, 10, name);
            r[14] = static_cast<uint8_t>(kind);
            bytes::store_i32(r.data(), 15, 3);
            addRecord(91, r);
        }
        for (auto [id, name, kind] : {std::tuple{1, "QM1", 1}, std::tuple{2, "Machine", 0}}) {
            auto r = Blank(110);
            bytes::store_i32(r.data(), 0, id);
            bytes::store_text(r.data(), 4, 36, name);
            r[40] = static_cast<uint8_t>(kind);
            r[45] = 5;
            bytes::store_text(r.data(), 46, 36, "QM.ONE");
            addRecord(92, r);
        }

        const int32_t ship = newProcess("Ship");
        element(1, "Pack", 1, "Pack", 0, [](uint8_t* r) { bytes::store_i32(r, 412, 41); });
        ASSERT_EQ(drawElementShape(1, 1), 0);
        ASSERT_EQ(SaveProcess(ship, true), 0);
        ASSERT_EQ(CloseProcess(ship), 0);
        bareProcess("Order");
        element(1, "Take order", 1, "Take", 0, [](uint8_t* r) {
            bytes::store_i32(r, 379, 701);
            bytes::store_i32(r, 404, 701);
            bytes::store_i32(r, 412, 41);
        });
        decision(2, "Amount?", 7, 8);
        element(3, "Ship", 4, "Ship", ship, [](uint8_t* r) { bytes::store_i32(r, 379, 701); });
        structured(4, "Reject");
        choice(501, true);
        choice(502, false);
        link(1, 1, 2);
        link(2, 2, 3, 501);
        link(3, 2, 4, 502);
        conditions[7] = "Amount > 100";
        conditions[8] = "OTHERWISE";
        staff(1, 11, 0, 0, 0);
        connection(1, 1, 4);
        step(1, 1, 0, 0, 0, 702);
        step(2, 1, 0, 1, 0, 702);
    }
};

TEST_F(KvlWholeOrganisationTest, ExportsInEverySeriesRelease_EachFileEndsWithItsLastProcess) {
    organisation();
    struct Release {
        int32_t target;
        uint8_t choice;
        int32_t code;
    } const releases[] = {{18, 0, 20300}, {12, 9, 30102}, {13, 1, 30200}, {13, 2, 30300},
                          {13, 3, 30302}, {13, 5, 30400}, {13, 6, 30500}};
    const char* seeds = std::getenv("PROCYRA_KVL_SEEDS");  // where to keep the files, when set
    for (const Release& r : releases) {
        SCOPED_TRACE(r.code);
        options = {1, 1, r.choice, 1};
        view = openExport(r.target);
        ASSERT_NE(view, nullptr);
        SendMessageA(view->window, 1224, 18, 0);
        ASSERT_EQ(view->releaseCode, r.code);
        bool crLf = false;
        const Lines lines = KvlFileLines(workFile("KVL"), &crLf);
        EXPECT_TRUE(crLf);
        ASSERT_FALSE(lines.empty());
        std::string lastProcess;
        for (const std::string& l : lines)
            if (l.rfind("PROCESS '", 0) == 0) lastProcess = l.substr(8, l.find('\'', 9) - 7);
        EXPECT_EQ(lines.back(), "END " + lastProcess);
        const bool messaging = r.code > 30000;
        for (const char* wanted : {"STRUCTURE 'Order'", "PROGRAM 'Calc'('Default Data Structure','Default Data Structure')",
                                   "PERSON 'Bob'", "ROLE 'A'", "ORGANIZATION 'Sales'", "UPDATE PERSON 'Ann'",
                                   "DATA FROM 'Take' TO 'Reject'", "\tMAP 'Approver' TO 'Approver'"})
            EXPECT_TRUE(Has(lines, wanted)) << wanted;
        EXPECT_TRUE(Has(lines, messaging ? "\tDONE_BY  MEMBER OF ROLE 'A'" : "\tDONE_BY MEMBER OF ROLE 'A'"));
        EXPECT_EQ(Has(lines, "QUEUE_MANAGER 'QM1'"), messaging);
        EXPECT_EQ(Has(lines, "NODE 'Machine'"), messaging);
        EXPECT_EQ(Has(lines, "\tPASSWORD %616263"), messaging);
        EXPECT_EQ(Has(lines, "\tLEVEL 9"), !messaging);
        if (seeds != nullptr) {
            const std::string copy = std::string(seeds) + "/organisation_" + std::to_string(r.code) + ".kvl";
            std::filesystem::copy_file(workFile("KVL"), copy, std::filesystem::copy_options::overwrite_existing);
        }
        SendMessageA(view->window, 1224, 19, 0);
        pump();
    }
}

// After the layout, the connectors of Receive -> decision -> Approve run between their activities'
// shapes, not from cell corner to cell corner: each end lies inside its node's cell, half a row down
// for nodes on one row. SINK is reached but gets no connector: its arrival makes none.
TEST_F(KvlProcessGraphTest, AfterTheLayout_ConnectorsRunBetweenTheirNodes) {
    bareProcess("Orders");
    element(1, "Receive", 1, "R");
    decision(2, "Complete?", 7, 0);
    element(3, "Approve", 1, "A");
    choice(501, true);
    link(1, 1, 2);
    link(2, 2, 3, 501);
    options = {0, 1, 5, 0};
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->shownWindow, nullptr);
    CKitGrid* grid = view->shownWindow->grid();
    const CKvlProcess* process = view->processes.front().get();
    CKvlActivity* receive = process->FindNodeByEngineName("R")->exportNode;
    CKvlActivity* approve = process->FindNodeByEngineName("A")->exportNode;
    ASSERT_NE(process->sinkExport, nullptr);
    EXPECT_EQ(grid->FindLinkByElements(approve, process->sinkExport), nullptr);
    struct Case {
        const char* what;
        CKvlActivity* from;
        CKvlActivity* to;
    };
    const Case cases[] = {
        {"SOURCE -> Receive", process->sourceExport, receive},
        {"Receive -> Approve", receive, approve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CKitLink* route = grid->FindLinkByElements(c.from, c.to);
        ASSERT_NE(route, nullptr);
        const CKitCell* from = route->from;
        const CKitCell* to = route->to;
        for (const auto& [row, column, cell] : {std::tuple{route->fromRow, route->fromColumn, from},
                                                std::tuple{route->toRow, route->toColumn, to}}) {
            EXPECT_GT(column, static_cast<float>(cell->column));
            EXPECT_LT(column, static_cast<float>(cell->column + 1));
            EXPECT_GT(row, static_cast<float>(cell->row));
            EXPECT_LT(row, static_cast<float>(cell->row + 1));
            if (from->row == to->row) {
                EXPECT_FLOAT_EQ(row, static_cast<float>(cell->row) + 0.5f);
            }
        }
    }
}

TEST_F(KvlProcessGraphTest, SpaceWindow_ADraggedNodeMovesItsLayoutLine_KeysZoomAndBendsToggle) {
    bareProcess("P");
    element(1, "First", 1, "A");
    element(2, "Second", 1, "B");
    link(1, 1, 2);
    options = {0, 1, 5, 0};
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    CKvlSpaceWindow* space = view->shownWindow;
    ASSERT_NE(space, nullptr);
    CKitGrid* grid = space->grid();
    CKvlActivity* b = view->processes.front()->FindNodeByEngineName("B")->exportNode;
    CKitCell* cell = grid->FindCellByElement(b);
    ASSERT_NE(cell, nullptr);
    const int32_t row = cell->row, column = cell->column;
    int32_t freeColumn = column + 2;
    while (grid->GetCellAt(row, freeColumn) != nullptr) ++freeColumn;
    const auto centre = [&](int32_t r, int32_t c) {
        const RECT rect = grid->GetCellRect(r, c);
        return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    };
    SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, centre(row, column));
    SendMessageA(space->window, WM_MOUSEMOVE, MK_LBUTTON, centre(row, freeColumn));
    SendMessageA(space->window, WM_LBUTTONUP, 0, centre(row, freeColumn));
    ASSERT_NE(grid->FindCellByElement(b), nullptr);
    EXPECT_EQ(grid->FindCellByElement(b)->column, freeColumn);
    SendMessageA(view->window, 1224, 18, 0);
    const Lines lines = KvlFileLines(workFile("KVL"));
    const Lines statement = Between(lines, "PROGRAM_ACTIVITY  'B'", "\tEND 'B'");
    ASSERT_GE(statement.size(), 2u);
    EXPECT_EQ(statement[1], "\tLAYOUT   XPOS " + std::to_string(freeColumn * 700 - 9835) + "   YPOS " +
                                std::to_string(9824 - row * 300));

    // A click that does not move shows the node's box; a drop on a taken cell leaves the node.
    CKvlActivity* a = view->processes.front()->FindNodeByEngineName("A")->exportNode;
    CKitCell* aCell = grid->FindCellByElement(a);
    ASSERT_NE(aCell, nullptr);
    const int32_t aRow = aCell->row, aColumn = aCell->column;
    SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, centre(aRow, aColumn));
    SendMessageA(space->window, WM_LBUTTONUP, 0, centre(row, freeColumn));
    EXPECT_EQ(grid->FindCellByElement(a)->column, aColumn);
    SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, centre(aRow, aColumn));
    SendMessageA(space->window, WM_LBUTTONUP, 0, centre(aRow, aColumn));
    EXPECT_TRUE(a->boxShown);

    const int32_t width = grid->cellWidth;
    SendMessageA(space->window, WM_KEYDOWN, 10, 0);
    EXPECT_GT(grid->cellWidth, width);
    SendMessageA(space->window, WM_KEYDOWN, 11, 0);
    EXPECT_EQ(grid->cellWidth, width);

    // Right clicks on a connector between two rows: a bend goes, a straight one gets one, and loses it.
    CKitLink* route = grid->FindLinkByElements(a, b);
    ASSERT_NE(route, nullptr);
    ASSERT_NE(route->fromRow, route->toRow);
    const auto rightClick = [&](float r, float c) {
        const POINT p = grid->CellToPixel(r, c);
        SendMessageA(space->window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    };
    if (route->bendColumn >= 0) {
        rightClick(route->fromRow, route->fromColumn + 0.3f);
        EXPECT_EQ(route->bendColumn, -1);
    }
    const float middleRow = (route->fromRow + route->toRow) / 2, middleColumn = (route->fromColumn + route->toColumn) / 2;
    rightClick(middleRow, middleColumn);
    EXPECT_NEAR(route->bendColumn, middleColumn, 0.05);
    rightClick(middleRow, middleColumn);
    EXPECT_EQ(route->bendColumn, -1);
}

// The pixels of a cursor drawn on white.
std::vector<COLORREF> CursorPicture(HCURSOR cursor) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, 0, 0, cursor);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

class KvlSpaceWindowTest : public KvlProcessGraphTest {
protected:
    // "First" -> "Second" exported and shown; the window, its grid and the two activities.
    void SetUp() override {
        KvlProcessGraphTest::SetUp();
        bareProcess("P");
        element(1, "First", 1, "A");
        element(2, "Second", 1, "B");
        link(1, 1, 2);
        options = {0, 1, 5, 0};
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        space = view->shownWindow;
        ASSERT_NE(space, nullptr);
        grid = space->grid();
        a = view->processes.front()->FindNodeByEngineName("A")->exportNode;
        b = view->processes.front()->FindNodeByEngineName("B")->exportNode;
        ASSERT_NE(grid->FindCellByElement(b), nullptr);
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    POINT pixel(float row, float column) const { return grid->CellToPixel(row, column); }
    KitCellPosition where(CKvlActivity* activity) const {
        const CKitCell* cell = grid->FindCellByElement(activity);
        return cell != nullptr ? KitCellPosition{cell->row, cell->column} : KitCellPosition{-1, -1};
    }

    CKvlSpaceWindow* space = nullptr;
    CKitGrid* grid = nullptr;
    CKvlActivity* a = nullptr;
    CKvlActivity* b = nullptr;
};

// A click on a row line above "Second" inserts a row there, on a column line left of it a column,
// on their crossing both; a right click on the same line takes the empty row or column away again.
// Over each line the cursor shows what a click would insert.
TEST_F(KvlSpaceWindowTest, LineClicksInsertAndRightClicksRemove_TheCursorNamesTheLine) {
    struct Case {
        const char* what;
        float down;    // from the cell's top left, in cells
        float across;
        const char* cursor;
        int32_t rows;  // the rows and columns "Second" moves by
        int32_t columns;
    };
    const Case cases[] = {
        {"row line", 0, 0.5f, "INSHORZ", 1, 0},
        {"column line", 0.25f, 0, "INSVERT", 0, 1},
        {"crossing", 0, 0, "INSVH", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KitCellPosition before = where(b);
        const POINT p = pixel(static_cast<float>(before.row) + c.down, static_cast<float>(before.column) + c.across);
        ASSERT_EQ(grid->HitLink(p.x, p.y), nullptr);
        SetCursor(0);
        SendMessageA(space->window, WM_MOUSEMOVE, 0, At(p));
        HCURSOR named = LoadCursorA(GetModuleHandleA("Wrenfold"), c.cursor);
        ASSERT_NE(named, HCURSOR{0});
        ASSERT_NE(GetCursor(), HCURSOR{0});
        EXPECT_EQ(CursorPicture(GetCursor()), CursorPicture(named));
        DestroyCursor(named);

        SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        SendMessageA(space->window, WM_LBUTTONUP, 0, At(p));
        EXPECT_EQ(where(b).row, before.row + c.rows);
        EXPECT_EQ(where(b).column, before.column + c.columns);
        SendMessageA(space->window, WM_RBUTTONDOWN, MK_RBUTTON, At(p));
        EXPECT_EQ(where(b).row, before.row);
        EXPECT_EQ(where(b).column, before.column);
    }
}

// A connector's bend dragged and dropped: within the whole columns of its ends, and 0.2 inside an
// end it would lie beyond.
TEST_F(KvlSpaceWindowTest, ABendDraggedAndDropped_StaysWithinTheWholeColumnsOfItsEnds) {
    CKitLink* route = grid->FindLinkByElements(a, b);
    ASSERT_NE(route, nullptr);
    grid->cellWidth = grid->cellHeight = 100;  // a pixel a hundredth of a column
    struct Case {
        float from, to;  // the columns of the connector's ends
        float dropped;
        float bend;
    };
    const Case cases[] = {
        {2.7f, 5.3f, 3.6f, 3.6f},  // inside
        {2.7f, 5.3f, 7.5f, 5.0f},  // right of the ends: the upper whole column
        {2.7f, 5.3f, 1.0f, 3.0f},  // left of them: one past the lower whole column
        {2.3f, 2.7f, 6.0f, 2.5f},  // within one column: 0.2 below the upper end
        {5.3f, 2.7f, 7.5f, 5.0f},  // a connector running right to left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " .. " + std::to_string(c.to) + " dropped at " + std::to_string(c.dropped));
        route->fromRow = 1.5f;
        route->toRow = 4.5f;
        route->fromColumn = c.from;
        route->toColumn = c.to;
        route->bendColumn = (c.from + c.to) / 2;
        const POINT press = pixel(3.0f, route->bendColumn);
        ASSERT_EQ(grid->HitLink(press.x, press.y), route);
        SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, At(press));
        const POINT drop = pixel(3.0f, c.dropped);
        SendMessageA(space->window, WM_MOUSEMOVE, MK_LBUTTON, At(drop));
        SendMessageA(space->window, WM_LBUTTONUP, 0, At(drop));
        EXPECT_NEAR(route->bendColumn, c.bend, 0.02);
        EXPECT_EQ(GetCapture(), HWND{0});
    }
}

// A node dragged within a tenth of a cell of the bottom or right edge scrolls the window by a row or
// a column; near the top or left edge only when it is scrolled.
TEST_F(KvlSpaceWindowTest, ANodeDraggedToAnEdge_ScrollsByOneRowOrColumn) {
    RECT client{};
    GetClientRect(space->window, &client);
    ASSERT_GT(client.bottom, 20);
    CKitScroller* scroller = space->scroller;
    ASSERT_NE(scroller, nullptr);
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t across, down;  // the scroll positions after it
    };
    const Case cases[] = {
        {"left while unscrolled", 1, client.bottom / 2, 0, 0},
        {"bottom", client.right / 2, client.bottom - 1, 0, 1},
        {"right", client.right - 1, client.bottom / 2, 1, 1},
        {"top", client.right / 2, 1, 1, 0},
        {"left", 1, client.bottom / 2, 0, 0},
    };
    const KitCellPosition home = where(b);
    const RECT cell = grid->GetCellRect(home.row, home.column);
    SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(space->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right / 2, client.bottom / 2));
        SendMessageA(space->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(scroller->horizontalPosition, c.across);
        EXPECT_EQ(scroller->verticalPosition, c.down);
        EXPECT_EQ(scroller->horizontalUnit, grid->cellWidth) << "a step is a column";
        EXPECT_EQ(scroller->verticalUnit, grid->cellHeight) << "a step is a row";
    }
    SendMessageA(space->window, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
    EXPECT_EQ(GetCapture(), HWND{0});
}

// A right click on a node shows its box, a second one hides it.
TEST_F(KvlSpaceWindowTest, ARightClickOnANode_ShowsAndHidesItsBox) {
    const KitCellPosition at = where(a);
    const RECT cell = grid->GetCellRect(at.row, at.column);
    const LPARAM centre = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageA(space->window, WM_RBUTTONDOWN, MK_RBUTTON, centre);
    EXPECT_TRUE(a->boxShown);
    SendMessageA(space->window, WM_RBUTTONDOWN, MK_RBUTTON, centre);
    EXPECT_FALSE(a->boxShown);
}

TEST_F(KvlProcessGraphTest, TheViewDrawsEveryNodeWithItsPictureAndLabel) {
    decisionProcess();
    options = {0, 1, 5, 0};
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    for (const char* picture : {"NORVIKPPROC", "NORVIKPROC", "NORVIKBLOCK", "NORVIKSOURCE", "NORVIKSINK", "STOPOL",
                                "NORVIKDescribe1", "NORVIKDescribe2", "NORVIKError", "NORVIKError2", "NORVIKPP23"})
    {
        HBITMAP loaded = LoadBitmapA(GetModuleHandleA("Wrenfold"), picture);
        EXPECT_NE(loaded, HBITMAP{0}) << picture;
        DeleteObject(loaded);
    }
    CKitGrid* grid = view->shownWindow->grid();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 1200, 900);
    ReleaseDC(0, screen);
    HGDIOBJ kept = SelectObject(dc, canvas);
    ASSERT_TRUE(StartDrawingLog(dc));
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, 1200, 900};
    grid->Paint(dc, paint);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    std::vector<std::string> labels;
    size_t pictures = 0;
    for (const DrawCall& c : calls) {
        if (c.name == "DrawText") labels.push_back(c.text);
        if (c.name == "StretchBlt") ++pictures;
    }
    size_t nodes = 0, warned = 0;
    for (const auto& a : view->processes.front()->exportActivities) {
        ++nodes;
        if (a->noProgram) ++warned;
        EXPECT_NE(std::find(labels.begin(), labels.end(), std::string(a->Name())), labels.end()) << a->Name();
    }
    EXPECT_EQ(nodes, 5u);  // SOURCE, Check, Approve, Reject, SINK
    EXPECT_EQ(pictures, nodes + 3 * warned) << "a picture each, and the warnings through their masks";
    SelectObject(dc, kept);
    DeleteObject(canvas);
    DeleteDC(dc);
}

class KvlSettingsLinesTest : public KvlProcessGraphTest {
protected:
    Lines settingsLines(const std::array<uint8_t, 28>& settings, const std::array<uint8_t, 9>& audit, int32_t release) {
        const std::string path = tools_.file("settings.txt");
        const HFILE file = _lcreat(path.c_str(), 0);
        EXPECT_NE(file, HFILE_ERROR);
        WriteProcessSettings(view, file, settings.data(), audit.data(), release);
        _lclose(file);
        return KvlFileLines(path);
    }
};

TEST_F(KvlSettingsLinesTest, ProcessSettingsLines) {
    bareProcess("Settings");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        int32_t release;
        std::function<void(std::array<uint8_t, 28>&, std::array<uint8_t, 9>&)> set;
        Lines lines;
    } cases[] = {
        {"full audit before 30300", 30200, [](auto& s, auto&) { s[1] = 1; }, {"\tFULL AUDIT"}},
        {"full audit from 30300", 30300, [](auto& s, auto& a) { s[1] = 1, a[0] = 1; },
         {"\tFULL AUDIT_TO_DB", "\tFULL AUDIT_TO_DRENN"}},
        {"filter audit before 30300", 30200, [](auto& s, auto&) { s[1] = 3; }, {}},
        {"keep work items 30 days", 30200,
         [](auto& s, auto&) {
             s[4] = 0;
             bytes::store_i32(s.data(), 5, 30);
             s[9] = 1;
         },
         {"\tKEEP_WORKITEMS  30 DAYS "}},
        {"keep processes forever", 30200, [](auto& s, auto&) { s[10] = 0, s[15] = 11; }, {"\tKEEP_PROCESSES  FOREVER "}},
        {"staff and control", 30200, [](auto& s, auto&) { s[24] = 1, s[27] = 1; }, {"\tSTAFF CONTROL  AUTONOMY "}},
        {"all four", 30200, [](auto& s, auto&) { s[24] = s[25] = s[26] = s[27] = 1; }, {"\tFULL AUTONOMY "}},
        {"flag byte 10", 30200, [](auto&, auto&) {}, {}},
        {"flags 0 and 1", 30200, [](auto& s, auto&) { s[16] = 1, s[22] = 0; },
         {"\tCHECKOUT_POSSIBLE", "\tNO DUPLICATE_NOTIFICATION"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 28> settings;
        std::array<uint8_t, 9> audit;
        settings.fill(10);
        audit.fill(10);
        bytes::store_i32(audit.data(), 1, 0);
        bytes::store_i32(audit.data(), 5, 0);
        c.set(settings, audit);
        EXPECT_EQ(settingsLines(settings, audit, c.release), c.lines);
    }
}

TEST_F(KvlSettingsLinesTest, AuditFilters_EventsTakenOutAndADelimiterTheTextLacks) {
    bareProcess("Filters");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* text;
        int32_t release;
        const char* line;
    } cases[] = {
        {"21000 21028", 30302, "\tAUDIT_FILTER_DB \"21000\""},
        {"21000 21081 21082", 30300, "\tAUDIT_FILTER_DB \"21000\""},
        {"say \"hi\"", 30300, "\tAUDIT_FILTER_DB 'say \"hi\"'"},
        {"it's \"x\"", 30300, "\tAUDIT_FILTER_DB \"it's 'x'\""},
        {"21028", 30302, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        filterTexts = {{41, c.text}};
        std::array<uint8_t, 28> settings;
        std::array<uint8_t, 9> audit;
        settings.fill(10);
        audit.fill(10);
        bytes::store_i32(audit.data(), 1, 0);
        bytes::store_i32(audit.data(), 5, 41);
        view->releaseCode = c.release;
        const Lines lines = settingsLines(settings, audit, c.release);
        const Lines filters = Between(lines, "\tAUDIT_FILTER", "\tAUDIT_FILTER");
        EXPECT_EQ(filters, c.line != nullptr ? Lines{c.line} : Lines{});
    }
}


// A white image of the grid as the process window paints it.
struct GridImage {
    explicit GridImage(int32_t w = 400, int32_t h = 300) : width(w), height(h) {
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(0, screen);
        old = SelectObject(dc, bitmap);
        clear();
    }
    ~GridImage() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear() {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    int32_t count(COLORREF colour, const RECT& r) const {
        int32_t n = 0;
        for (int32_t y = std::max<int32_t>(r.top, 0); y < std::min<int32_t>(r.bottom, height); ++y)
            for (int32_t x = std::max<int32_t>(r.left, 0); x < std::min<int32_t>(r.right, width); ++x)
                if (GetPixel(dc, x, y) == colour) ++n;
        return n;
    }
    COLORREF at(POINT p) const { return GetPixel(dc, p.x, p.y); }
    int32_t width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A rectangle of a cell by fractions of its width and height.
RECT CellPart(const RECT& cell, float left, float top, float right, float bottom) {
    const float w = static_cast<float>(cell.right - cell.left), h = static_cast<float>(cell.bottom - cell.top);
    return RECT{cell.left + static_cast<int32_t>(w * left), cell.top + static_cast<int32_t>(h * top),
                cell.left + static_cast<int32_t>(w * right), cell.top + static_cast<int32_t>(h * bottom)};
}
POINT CellPoint(const RECT& cell, float across, float down) {
    return POINT{cell.left + static_cast<int32_t>(static_cast<float>(cell.right - cell.left) * across),
                 cell.top + static_cast<int32_t>(static_cast<float>(cell.bottom - cell.top) * down)};
}

// The main program's drawing options (339 bytes): from byte 20 nine styles of 32 bytes (task 0,
// phi 2, decision 6), each its brush at 0, fill flag at 4, upper and lower font at 5 and 9, upper and
// lower text choice at 21 and 22, upper and lower text colour at 23 and 27.
struct StyleBytes {
    int index;
    HBRUSH brush;
    uint8_t fill;
    uint8_t upperChoice;
    COLORREF upperColour;
};
std::vector<uint8_t> DrawingBlock(const std::vector<StyleBytes>& styles) {
    std::vector<uint8_t> block(339, 0);
    for (const StyleBytes& s : styles) {
        uint8_t* at = block.data() + 20 + 32 * s.index;
        bytes::store_u32(at, 0, static_cast<uint32_t>(s.brush));
        at[4] = s.fill;
        at[21] = s.upperChoice;
        at[22] = 1;
        bytes::store_u32(at, 23, s.upperColour);
    }
    return block;
}


// The line record of the main program's drawing options (cell size at 0, zoom step at 4, a kept
// byte at 5, the cell-line pen at 6, the arrow flag at 10) sets up each process window, with the
// view's own light grey for the cell lines (the cell size gives way at once to the fit of the shown
// process); the connectors are drawn with the pen of plain
// connectors (at 15), not with that of highlighted ones (at 11).
TEST_F(KvlProcessGraphTest, TheDrawingOptionsLineRecordAndPens_SetUpTheWindowsAndDrawTheConnectors) {
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HPEN green = CreatePen(PS_SOLID, 3, RGB(0, 255, 0));
    auto lineRecord = [&](int32_t cellSize, int8_t zoomStep, uint8_t arrows) {
        std::vector<uint8_t> block = DrawingBlock({});
        bytes::store_i32(block.data(), 0, cellSize);
        block[4] = static_cast<uint8_t>(zoomStep);
        block[5] = 1;
        bytes::store_u32(block.data(), 6, static_cast<uint32_t>(blue));
        block[10] = arrows;
        bytes::store_u32(block.data(), 11, static_cast<uint32_t>(green));
        bytes::store_u32(block.data(), 15, static_cast<uint32_t>(red));
        return block;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int32_t cellSize;  // what the shown window's cells measure until the user zooms
        int32_t zoomStep;
        uint8_t arrows;
        COLORREF connector;
    };
    const Case cases[] = {
        {"a line record", lineRecord(60, 15, 0), 60, 15, 0, RGB(255, 0, 0)},
        {"one without cell size", lineRecord(0, 15, 0), 40, 10, 1, RGB(255, 0, 0)},
        {"no block", {}, 40, 10, 1, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bareProcess(std::string("Drawn with ") + c.what);
        element(1, "First", 1, "A");
        element(2, "Second", 1, "B");
        link(1, 1, 2);
        drawingBlock = c.block;
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        CKitGrid* grid = view->root->window->grid();
        // Shown (the process window's command 88) and its layout read back: the cells keep their size.
        EXPECT_EQ(grid->cellWidth, c.cellSize);
        EXPECT_EQ(grid->cellHeight, c.cellSize);
        // A zoom step, and the command that shows the window again, change the size by the step only.
        SendMessageA(view->window, 1224, 10, 0);
        EXPECT_EQ(grid->cellWidth, c.cellSize + c.zoomStep);
        view->ShowProcess(view->root);
        EXPECT_EQ(grid->cellWidth, c.cellSize + c.zoomStep);
        SendMessageA(view->window, 1224, 11, 0);
        EXPECT_EQ(grid->zoomStepX, c.zoomStep);
        EXPECT_EQ(grid->arrows, c.arrows);
        EXPECT_EQ(grid->gridPen, view->gridPen);
        EXPECT_NE(grid->gridPen, blue);

        CKitLink* route = grid->FindLinkByElements(view->root->FindNodeByEngineName("A")->exportNode,
                                                   view->root->FindNodeByEngineName("B")->exportNode);
        ASSERT_NE(route, nullptr);
        grid->SetOrigin(0, 0);
        GridImage image(grid->cellWidth * 12, grid->cellHeight * 12);
        grid->DrawLink(image.dc, route);
        const RECT all{0, 0, image.width, image.height};
        EXPECT_GT(image.count(c.connector, all), 0);
        for (COLORREF other : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)})
            if (other != c.connector) {
                EXPECT_EQ(image.count(other, all), 0);
            }
        SendMessageA(view->window, 1224, 19, 0);
        pump();
    }
    DeleteObject(blue);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(KvlProcessGraphTest, AnActivityWithoutProgram_WarnsInItsBoxAndOnItsNode_AndPrintsThroughTheHost) {
    bareProcess("Drawn");
    element(1, "Unassigned step", 1, "U");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    CKvlActivity* activity = view->root->activities[0]->exportNode;
    ASSERT_NE(activity, nullptr);
    EXPECT_TRUE(activity->noProgram);
    ASSERT_EQ(activity->annotation.size(), 1u);
    EXPECT_EQ(activity->annotation[0].text, "No Program assigned !!");
    EXPECT_EQ(activity->annotation[0].colour, RGB(255, 0, 0));
    ASSERT_NE(view->root->sourceExport, nullptr);
    ASSERT_EQ(view->root->sourceExport->annotation.size(), 1u);
    EXPECT_EQ(view->root->sourceExport->annotation[0].colour, RGB(0, 0, 255));

    CKitGrid* grid = view->root->window->grid();
    CKitCell* cell = grid->FindCellByElement(activity);
    ASSERT_NE(cell, nullptr);
    grid->SetOrigin(0, 0);
    const RECT r = grid->GetCellRect(cell->row, cell->column);
    GridImage image;
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, image.width, image.height};
    grid->Paint(image.dc, paint);
    EXPECT_GT(image.count(RGB(255, 0, 0), r), 0) << "the warning mark on the node";
    const COLORREF note = RGB(255, 255, 0);  // the box's page
    EXPECT_EQ(image.count(note, RECT{0, 0, image.width, image.height}), 0);

    // A click on the node shows its box above the click; a second click hides it.
    const POINT click{(r.left + r.right) / 2, r.bottom - 2};
    activity->ToggleAnnotationBox(view->root->window->window, grid, click);
    ASSERT_TRUE(activity->boxShown);
    EXPECT_GE(activity->boxHeight, 36);
    image.clear();
    grid->Paint(image.dc, paint);
    const RECT box{click.x, click.y - activity->boxHeight, click.x + 128, click.y};
    EXPECT_GT(image.count(note, box), 128 * 10);
    activity->ToggleAnnotationBox(view->root->window->window, grid, click);
    EXPECT_FALSE(activity->boxShown);

    // No more than ten lines.
    for (int i = 0; i < 12; ++i) activity->AddAnnotationLine(1, "Line", i, RGB(0, 0, 0));
    EXPECT_EQ(activity->annotation.size(), 10u);

    // Printing goes through the host's print set-up (1827), which has the grid paint its pages.
    GridImage page;
    int32_t extentWidth = 0;
    override_->answers[1827] = [&](WPARAM, LPARAM lp) -> LRESULT {
        auto* b = reinterpret_cast<uint8_t*>(lp);
        extentWidth = bytes::load_i32(b, 2);
        bytes::store_i32(b, 10, page.width);
        bytes::store_i32(b, 14, page.height);
        bytes::store_i32(b, 18, 1);
        bytes::store_i32(b, 22, 1);
        const auto* painter = static_cast<const PrintContentsPainter*>(ResolveAddressToken(bytes::load_u32(b, 26)));
        if (painter != nullptr && painter->paint != nullptr) painter->paint(painter->context, page.dc, 1, 1);
        return 0;
    };
    SendMessageA(view->window, 1142, 0, 0);
    EXPECT_GT(extentWidth, 0);
    EXPECT_GT(page.count(RGB(255, 0, 0), RECT{0, 0, page.width, page.height}), 0) << "the graph on the printed page";
}

// While the view is printed (inside the host's print call, 1827) a bitmap is drawn through a copy in
// the sixteen standard colours: an orange that is none of them comes out as the nearest, red, with
// each raster operation; on the screen it stays orange.
TEST_F(KvlProcessGraphTest, WhileTheViewIsPrinted_BitmapsAreDrawnInTheSixteenColours) {
    const COLORREF orange = RGB(250, 100, 30);
    GridImage source(8, 8);
    HBITMAP bitmap = CreateCompatibleBitmap(source.dc, 8, 8);
    {
        HDC memory = CreateCompatibleDC(source.dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(orange);
        RECT all{0, 0, 8, 8};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    struct Case {
        bool printing;
        int32_t mode;  // 0 copy, 1 AND, 2 XOR, onto white
        COLORREF drawn;
    };
    const Case cases[] = {
        {false, 0, RGB(250, 100, 30)}, {false, 1, RGB(250, 100, 30)}, {false, 2, RGB(5, 155, 225)},
        {true, 0, RGB(255, 0, 0)},     {true, 1, RGB(255, 0, 0)},     {true, 2, RGB(0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printing ? "printing" : "on the screen") + ", mode " + std::to_string(c.mode));
        GridImage target(40, 40);
        SetBitmapPrintingMode(c.printing);
        DrawMaskedBitmap(target.dc, bitmap, RECT{10, 10, 30, 30}, c.mode);
        SetBitmapPrintingMode(false);
        EXPECT_EQ(target.at(POINT{20, 20}), c.drawn);
        EXPECT_EQ(target.at(POINT{5, 5}), RGB(255, 255, 255));
    }
    DeleteObject(bitmap);

    bareProcess("Printed");
    element(1, "Step", 1, "S");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    std::vector<bool> modes;
    override_->answers[1827] = [&](WPARAM, LPARAM) -> LRESULT {
        modes.push_back(BitmapPrintingMode());
        return 0;
    };
    SendMessageA(view->window, 1142, 0, 0);
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_FALSE(BitmapPrintingMode()) << "off again after the print";
}

// The warning on a node without program and the box of a clicked node are pictures drawn through
// their masks: the red triangle with its white mark, the yellow page, and around them what lies
// under them.
TEST_F(KvlProcessGraphTest, TheWarningAndTheBox_ArePicturesThroughTheirMasks) {
    bareProcess("Drawn");
    element(1, "Unassigned step", 1, "U");
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    CKvlActivity* activity = view->root->activities[0]->exportNode;
    ASSERT_TRUE(activity->noProgram);
    CKitGrid* grid = view->root->window->grid();
    grid->SetOrigin(0, 0);
    grid->cellWidth = grid->cellHeight = 200;
    const CKitCell* node = grid->FindCellByElement(activity);
    ASSERT_NE(node, nullptr);
    const RECT cell = grid->GetCellRect(node->row, node->column);
    GridImage image(std::max<int32_t>(cell.right + 10, 400), std::max<int32_t>(cell.bottom + 10, 300));
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, image.width, image.height};
    grid->Paint(image.dc, paint);
    const RECT warning = CellPart(cell, 0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_GT(image.count(RGB(255, 0, 0), warning), 40 * 40 / 5) << "the triangle";
    EXPECT_GT(image.count(RGB(255, 255, 255), CellPart(cell, 0.47f, 0.45f, 0.53f, 0.58f)), 4) << "its white mark";
    const COLORREF fill = image.at(CellPoint(cell, 0.5f, 0.34f));
    EXPECT_EQ(image.at(CellPoint(cell, 0.405f, 0.405f)), fill) << "the shape shows beside the triangle's top";
    EXPECT_EQ(image.at(CellPoint(cell, 0.595f, 0.405f)), fill);

    // The box: the page, and its folded corner shows the grid under it.
    GridImage before(image.width, image.height);
    grid->Paint(before.dc, paint);
    const POINT click{cell.left + 10, cell.bottom - 10};
    activity->ToggleAnnotationBox(view->root->window->window, grid, click);
    ASSERT_TRUE(activity->boxShown);
    grid->Paint(image.dc, paint);
    const RECT box{click.x, click.y - activity->boxHeight, click.x + 128, click.y};
    EXPECT_GT(image.count(RGB(255, 255, 0), box), 128 * 10) << "the yellow page";
    const POINT corner{box.right - 2, box.top + 1};
    EXPECT_EQ(image.at(corner), before.at(corner)) << "the folded corner lets what lies under it show";
}

// An activity shows its name right of its shape (0.66 to 0.98 of its cell across, 0.05 to 0.98
// down) and its abbreviation (the element's text at 277) left of it (0.05 to 0.32 across), each in
// its box less a pixel on every side. A box's text is drawn scaled, 1440 logical units to ten times
// its width, so its logged corners are the box's pixels times one factor: their ratios are the
// pixels' ratios.
TEST_F(KvlProcessGraphTest, AnActivityShowsItsNameRightAndItsAbbreviationLeftOfItsShape) {
    bareProcess("Labels");
    element(1, "Check", 1, "C", 0, [](uint8_t* r) { bytes::store_text(r, 277, 4, "CHK"); });
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    CKvlActivity* activity = view->root->activities[0]->exportNode;
    CKitGrid* grid = view->root->window->grid();
    grid->SetOrigin(0, 0);
    grid->cellWidth = grid->cellHeight = 200;
    const CKitCell* node = grid->FindCellByElement(activity);
    ASSERT_NE(node, nullptr);
    const RECT cell = grid->GetCellRect(node->row, node->column);
    ASSERT_GT(cell.top, 0);
    GridImage image(std::max<int32_t>(cell.right + 10, 400), std::max<int32_t>(cell.bottom + 10, 300));
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, image.width, image.height};
    ASSERT_TRUE(StartDrawingLog(image.dc));
    grid->Paint(image.dc, paint);
    const std::vector<DrawCall> calls = StopDrawingLog(image.dc);
    struct Case {
        const char* text;
        float left, top, right, bottom;
    } cases[] = {{"Check", 0.66f, 0.05f, 0.98f, 0.98f}, {"CHK", 0.05f, 0.05f, 0.32f, 0.98f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto drawn = std::find_if(calls.begin(), calls.end(), [&](const DrawCall& d) { return d.name == "DrawText" && d.text == c.text; });
        ASSERT_NE(drawn, calls.end());
        ASSERT_EQ(drawn->args.size(), 4u);
        const RECT box = CellPart(cell, c.left, c.top, c.right, c.bottom);
        const double left = box.left + 1, top = box.top + 1, right = box.right - 1, bottom = box.bottom - 1;
        EXPECT_NEAR(static_cast<double>(drawn->args[0]) / drawn->args[2], left / right, 0.02);
        EXPECT_NEAR(static_cast<double>(drawn->args[1]) / drawn->args[3], top / bottom, 0.02);
        EXPECT_NEAR(drawn->args[2] - drawn->args[0], 144, 4) << "scaled to its box";
        EXPECT_EQ(drawn->format & (DT_CENTER | DT_WORDBREAK), static_cast<UINT>(DT_CENTER | DT_WORDBREAK));
    }
}

// The main program's task style fills a program activity: its brush, or with the fill flag the
// colour of the element's organisation unit (table 2: key, name at 4, colour at 57), white for a
// unit the organisation lacks.
TEST_F(KvlProcessGraphTest, ProgramActivities_AreFilledAsTheTaskStyleSays) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    auto unit = Blank(85);
    bytes::store_i32(unit.data(), 0, 41);
    bytes::store_padded(unit.data(), 4, 36, "Sales");
    bytes::store_i32(unit.data(), 57, static_cast<int32_t>(RGB(0, 200, 0)));
    addRecord(2, unit);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int32_t unitId;
        COLORREF fill;
    } cases[] = {
        {"the style's brush", DrawingBlock({{0, blue, 0, 0, 0}}), 41, RGB(0, 0, 255)},
        {"the unit's colour", DrawingBlock({{0, blue, 1, 0, 0}}), 41, RGB(0, 200, 0)},
        {"a unit not there", DrawingBlock({{0, blue, 1, 0, 0}}), 42, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bareProcess(std::string("Filled by ") + c.what);
        element(1, "Pack", 1, "P", 0, [&](uint8_t* r) { bytes::store_i32(r, 251, c.unitId); });
        drawingBlock = c.block;
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        CKvlActivity* activity = view->root->activities[0]->exportNode;
        CKitGrid* grid = view->root->window->grid();
        grid->SetOrigin(0, 0);
        grid->cellWidth = grid->cellHeight = 100;
        const CKitCell* node = grid->FindCellByElement(activity);
        ASSERT_NE(node, nullptr);
        const RECT cell = grid->GetCellRect(node->row, node->column);
        GridImage image(std::max<int32_t>(cell.right + 10, 400), std::max<int32_t>(cell.bottom + 10, 300));
        PAINTSTRUCT paint{};
        paint.rcPaint = RECT{0, 0, image.width, image.height};
        grid->Paint(image.dc, paint);
        EXPECT_EQ(image.at(CellPoint(cell, 0.5f, 0.33f)), c.fill);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
    }
    DeleteObject(blue);
}

// The process's decisions, choices and data items are shown in a row below its activities: the
// decision in the decision style's brush with its name above it when the style's upper text
// choice is 1, the choice in red with its name below it, the data item in red with the name of the
// choice on the link that carried it last below it ("NULL" for a link whose choice id names no
// choice), empty for an item no link carries.
TEST_F(KvlDataItemsTest, DecisionsChoicesAndDataItems_AreDrawnBelowTheActivitiesWithTheirLabels) {
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    struct Case {
        uint8_t upperChoice;
        bool decisionNamed;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.upperChoice));
        drawingBlock = DrawingBlock({{6, green, 0, c.upperChoice, RGB(0, 0, 128)}});
        bareProcess("Figures " + std::to_string(c.upperChoice));
        element(1, "Pack", 1, "A");
        decision(3, "Kind?", 7, 8);
        element(4, "Ship", 1, "X");
        element(5, "Invoice", 1, "Y");
        element(6, "Express", 12);
        choice(501, true);
        for (const auto& [id, name] : {std::pair<int32_t, const char*>{21, "Parcel"}, {22, "Bill"}, {23, "Spare"}}) {
            auto r = Blank(126);
            bytes::store_i32(r.data(), 0, id);
            bytes::store_padded(r.data(), 8, 36, name);
            bytes::store_text(r.data(), 44, 3, "00");
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, r.data()).status, 0);
        }
        // key, from, to, choice, phi use
        for (const std::array<int32_t, 5>& l : std::vector<std::array<int32_t, 5>>{
                 {1, 1, 3, 0, 21}, {2, 3, 4, 501, 21}, {3, 3, 5, 777, 22}, {4, 3, 6, 0, 0}})
        {
            auto r = Blank(137);
            bytes::store_i32(r.data(), 0, l[0]);
            bytes::store_i32(r.data(), 4, l[4]);
            bytes::store_i32(r.data(), 12, l[1]);
            bytes::store_i32(r.data(), 20, l[2]);
            bytes::store_i32(r.data(), 64, l[3]);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
        }
        view = openExport(13);
        ASSERT_NE(view, nullptr);
        std::map<int32_t, std::string> labels;
        for (const auto& item : view->root->dataItems) labels.emplace(item->id, item->label);
        EXPECT_EQ(labels, (std::map<int32_t, std::string>{{21, "Yes"}, {22, "NULL"}, {23, ""}}));

        CKitGrid* grid = view->root->window->grid();
        grid->SetOrigin(0, 0);
        grid->cellWidth = grid->cellHeight = 100;
        int32_t lowestActivityRow = 0;
        std::map<std::string, const CKitCell*> figures;
        for (int32_t i = 0; i < grid->nodes()->count(); ++i) {
            auto* cell = static_cast<CKitCell*>(grid->nodes()->SlotListGetAt(i));
            if (cell == nullptr || cell->element == nullptr) continue;
            if (cell->element->TypeId() == 1) lowestActivityRow = std::max(lowestActivityRow, cell->row);
            else figures[cell->element->Name()] = cell;
        }
        ASSERT_EQ(figures.size(), 5u) << "Kind?, Express, Parcel, Bill, Spare";
        for (const auto& [name, cell] : figures) EXPECT_GT(cell->row, lowestActivityRow) << name;

        const RECT bounds = grid->GetBounds();
        GridImage image((bounds.right + 2) * 100, (bounds.bottom + 2) * 100);
        PAINTSTRUCT paint{};
        paint.rcPaint = RECT{0, 0, image.width, image.height};
        ASSERT_TRUE(StartDrawingLog(image.dc));
        grid->Paint(image.dc, paint);
        std::vector<std::string> texts;
        for (const DrawCall& call : StopDrawingLog(image.dc))
            if (call.name == "DrawText") texts.push_back(call.text);
        const auto shown = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
        const auto centre = [&](const std::string& name) {
            const CKitCell* cell = figures.at(name);
            return image.at(CellPoint(grid->GetCellRect(cell->row, cell->column), 0.5f, 0.5f));
        };
        EXPECT_EQ(centre("Kind?"), RGB(0, 160, 0));
        EXPECT_EQ(centre("Express"), RGB(255, 0, 0));
        EXPECT_EQ(centre("Parcel"), RGB(255, 0, 0));
        EXPECT_EQ(shown("Kind?"), c.decisionNamed ? 1 : 0);
        EXPECT_EQ(shown("Express"), 1);
        EXPECT_EQ(shown("Yes"), 1);
        EXPECT_EQ(shown("NULL"), 1);
        SendMessageA(view->window, 1224, 19, 0);
        pump();
    }
    DeleteObject(green);
}

// A data item whose phi type (table 11: picture id, 16 bits at 45) names a picture of the bitmap
// table (51: 32 x 32 pixels of 4 bits from byte 25) shows that picture; one whose type has no
// picture, names a picture that is not there, or is not there itself shows the red square.
TEST_F(KvlDataItemsTest, ADataItemShowsThePictureOfItsPhiType_ElseTheRedSquare) {
    bareProcess("Pictured");
    element(1, "Pack", 1, "A");
    auto type = [](int32_t key, int16_t picture) {
        auto r = Blank(65);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_u16(r.data(), 45, static_cast<uint16_t>(picture));
        addRecord(11, r);
    };
    type(41, 61);
    type(42, 0);
    type(43, 63);
    auto picture = Blank(635);
    bytes::store_i32(picture.data(), 0, 61);
    std::fill(picture.begin() + 25, picture.begin() + 25 + 512, uint8_t{0xCC});  // colour 12: blue
    addRecord(51, picture);
    struct Case {
        int32_t phiUse;
        int32_t phiType;
        const char* name;
        COLORREF centre;
    };
    const Case cases[] = {
        {21, 41, "Pictured", RGB(0, 0, 255)},
        {22, 42, "No picture", RGB(255, 0, 0)},
        {23, 43, "Picture missing", RGB(255, 0, 0)},
        {24, 44, "Type missing", RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        auto r = Blank(126);
        bytes::store_i32(r.data(), 0, c.phiUse);
        bytes::store_padded(r.data(), 8, 36, c.name);
        bytes::store_text(r.data(), 44, 3, "00");
        bytes::store_i32(r.data(), 70, c.phiType);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, r.data()).status, 0);
    }
    view = openExport(13);
    ASSERT_NE(view, nullptr);
    CKitGrid* grid = view->root->window->grid();
    grid->SetOrigin(0, 0);
    grid->cellWidth = grid->cellHeight = 100;
    const RECT bounds = grid->GetBounds();
    GridImage image((bounds.right + 2) * 100, (bounds.bottom + 2) * 100);
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, image.width, image.height};
    grid->Paint(image.dc, paint);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CKitCell* cell = nullptr;
        for (int32_t i = 0; i < grid->nodes()->count(); ++i) {
            auto* at = static_cast<CKitCell*>(grid->nodes()->SlotListGetAt(i));
            if (at != nullptr && at->element != nullptr && std::string(at->element->Name()) == c.name) cell = at;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(image.at(CellPoint(grid->GetCellRect(cell->row, cell->column), 0.5f, 0.5f)), c.centre);
    }
}

// A shown box lies over the nodes around it, those painted after its own node too: "Second", moved
// right beside "First", does not cover First's box. Cells of 60 pixels; the box's lower edge at
// First's cell's bottom, where its lines leave its last 26 pixels free.
TEST_F(KvlSpaceWindowTest, AShownBox_LiesOverTheNodesPaintedAfterItsOwn) {
    const KitCellPosition first = where(a);
    CKitCell* second = grid->FindCellByElement(b);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(grid->GetCellAt(first.row, first.column + 1), nullptr);
    grid->MoveCell(space->window, second, first.row, first.column + 1);
    grid->SetOrigin(0, 0);
    grid->cellWidth = grid->cellHeight = 60;
    const RECT cell = grid->GetCellRect(first.row, first.column);
    a->ToggleAnnotationBox(space->window, grid, POINT{cell.left + 50, cell.bottom - 1});
    ASSERT_TRUE(a->boxShown);
    GridImage image(cell.right + 200, cell.bottom + 20);
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, image.width, image.height};
    grid->Paint(image.dc, paint);
    const POINT overSecond{cell.left + 85, cell.bottom - 20};  // inside Second's shape, below its warning
    EXPECT_EQ(image.at(overSecond), RGB(255, 255, 0)) << "the box's page";
    a->ToggleAnnotationBox(space->window, grid, POINT{cell.left + 50, cell.bottom - 1});
    image.clear();
    grid->Paint(image.dc, paint);
    EXPECT_NE(image.at(overSecond), RGB(255, 255, 0)) << "Second's shape once the box is gone";
}

}  // namespace
