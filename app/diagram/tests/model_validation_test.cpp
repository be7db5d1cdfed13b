// The model validation: its checks on small diagrams, the Adjust repair and the window's texts.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/model_validation.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/gdi.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_render.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace er = records::element_record;

// A finding as (finding kind, element id).
using Finding = std::pair<int32_t, int32_t>;

class ModelValidationTest : public DiagramFixture {
protected:
    void TearDown() override {
        ResetModelValidationForTests();
        if (view_ && IsWindow(view_)) DestroyWindow(view_);
        DiagramFixture::TearDown();
    }

    // A table-15 element whose name is stored as the definitions store theirs (no padding).
    static std::vector<uint8_t> element(int32_t key, uint8_t kind, const char* name, int32_t definition = 0) {
        std::vector<uint8_t> r(667, 0);
        bytes::store_i32(r.data(), 4, key);
        bytes::store_i32(r.data(), 8, definition);
        std::memcpy(r.data() + 12, name, std::strlen(name));
        r[350] = kind;
        return r;
    }
    static void add(const std::vector<uint8_t>& r) { ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 15, r.data()), 0); }
    static void addTask(int32_t key, const char* name, uint8_t type = 1) {
        std::vector<uint8_t> t(384, 0);
        bytes::store_i32(t.data(), 0, key);
        t[4] = type;
        std::memcpy(t.data() + 5, name, std::strlen(name));
        ASSERT_EQ(addOrgRecord(10, t), 0);
    }
    // Task shapes at grid positions joined by connectors between neighbours of the chain; element
    // ids: shapes 1.., connectors 100...
    static Shape taskAt(int32_t column, int32_t row, int32_t object, int32_t id, uint8_t kind = 1) {
        return {kind, 10 + column * 100, 10 + row * 100, 60 + column * 100, 50 + row * 100, object, id};
    }
    static Shape arrow(int32_t fromColumn, int32_t toColumn, int32_t row, int32_t object, int32_t id) {
        return {7, 60 + fromColumn * 100, 30 + row * 100, 10 + toColumn * 100, 30 + row * 100, object, id};
    }

    static std::vector<Finding> run(int32_t* count = nullptr) {
        const char options[10] = {'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y'};
        int32_t n = 0;
        HGLOBAL block = RunModelChecks(options, &n);
        if (count) *count = n;
        std::vector<Finding> out;
        if (!block) return out;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        EXPECT_EQ(GlobalSize(block), static_cast<size_t>(n) * 7);
        for (int32_t i = 0; i < n; ++i)
            out.push_back({bytes::load_i32(p, static_cast<size_t>(i) * 7), bytes::load_u16(p, static_cast<size_t>(i) * 7 + 5)});
        GlobalUnlock(block);
        GlobalFree(block);
        return out;
    }
    static std::vector<int32_t> idsOfKind(const std::vector<Finding>& findings, int32_t kind) {
        std::vector<int32_t> ids;
        for (const Finding& f : findings)
            if (f.first == kind) ids.push_back(f.second);
        return ids;
    }

    // Appends shapes to a diagram drawn already.
    static void addShapes(const std::vector<Shape>& shapes) {
        for (const Shape& s : shapes) {
            std::vector<uint8_t> e(53, 0);
            bytes::store_i32(e.data(), 0, s.x1);
            bytes::store_i32(e.data(), 4, s.y1);
            bytes::store_i32(e.data(), 8, s.x2);
            bytes::store_i32(e.data(), 12, s.y2);
            e[20] = s.kind;
            bytes::store_i32(e.data(), 27, s.elementId);
            bytes::store_i32(e.data(), 31, s.objectId);
            ASSERT_GE(AppendDiagramElement(e.data()), 35);
        }
    }

    HWND openView() {
        RegisterDiagramEditorClasses();
        view_ = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 400, 300, 0, 0, 0, nullptr);
        SetWindowLongA(view_, 0, processId_);
        CurrentDiagram().viewWindow = view_;
        return view_;
    }
    static std::string text(HWND window, int id) {
        char buffer[300] = {};
        GetWindowTextA(GetDlgItem(window, id), buffer, sizeof buffer);
        return buffer;
    }
    static std::vector<std::string> listed(HWND window) {
        HWND list = GetDlgItem(window, 101);
        std::vector<std::string> out;
        const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char buffer[200] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }

    // Two tasks A -> B, defined and linked: a diagram without errors.
    void drawCleanPair() {
        addTask(1, "A");
        addTask(2, "B");
        add(element(1, 1, "A", 1));
        add(element(2, 1, "B", 2));
        addLinkRecord(1, 1, 2);
        draw({arrow(0, 1, 0, 1, 100)}, {taskAt(0, 0, 1, 1), taskAt(1, 0, 2, 2)});
    }

    HWND view_ = 0;
};

TEST_F(ModelValidationTest, CleanDiagram_HasNoFindings_AndTheWindowSaysSo) {
    drawCleanPair();
    int32_t count = -5;
    EXPECT_TRUE(run(&count).empty());
    EXPECT_EQ(count, 0);

    OpenModelValidationWindow();
    HWND window = ModelValidationWindow();
    ASSERT_NE(window, 0u);
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Process Model Validation");
    EXPECT_TRUE(listed(window).empty());
    EXPECT_EQ(text(window, 110), "There are no Formalism Errors in this Diagram.");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 109)));
    SendMessageA(window, WM_COMMAND, 108, 0);
    EXPECT_EQ(ModelValidationWindow(), 0u);
}

TEST_F(ModelValidationTest, UndefinedAndStandAloneItems) {
    drawCleanPair();
    addShapes({taskAt(0, 2, 0, 7),                          // no object: undefined (and not stand-alone)
              {16, 200, 210, 240, 250, 0, 8},              // multiple instance without object: passes
              taskAt(3, 2, 9, 9),                          // an object without connectors: stand-alone
              {13, 500, 210, 540, 250, 10, 10},            // an annotation stands alone by nature
              taskAt(5, 2, 11, 0)});                       // no element id: never reported
    add(element(9, 1, "C"));
    const std::vector<Finding> findings = run();
    EXPECT_EQ(idsOfKind(findings, 0), std::vector<int32_t>{7});
    EXPECT_EQ(idsOfKind(findings, 1), std::vector<int32_t>{9});
}

TEST_F(ModelValidationTest, DecisionPercentages_TwoWayAndChoices) {
    struct Case {
        const char* label;
        bool twoWay;
        std::vector<std::pair<int32_t, float>> choices;  // definition key, percentage; two-way: the two values
        uint8_t followFlag;
        bool percentFinding;
        bool duplicateFinding;
    };
    const Case cases[] = {
        {"two-way 60/40", true, {{0, 60.0f}, {0, 40.0f}}, 0, false, false},
        {"two-way 60/30", true, {{0, 60.0f}, {0, 30.0f}}, 0, true, false},
        {"choices 50/30/20", false, {{5, 50.0f}, {6, 30.0f}, {7, 20.0f}}, 0, false, false},
        {"choices 33.3/33.3/33.4", false, {{5, 33.3f}, {6, 33.3f}, {7, 33.4f}}, 0, false, false},
        {"choices 50/40", false, {{5, 50.0f}, {6, 40.0f}}, 0, true, false},
        {"duplicate choice left out of the sum", false, {{5, 60.0f}, {6, 40.0f}, {5, 40.0f}}, 0, false, true},
        {"duplicate and short", false, {{5, 60.0f}, {5, 40.0f}}, 0, true, true},
        {"follow flag set: not examined", false, {{5, 10.0f}}, 1, false, false},
        {"no choices: not examined", false, {}, 0, false, false},
    };
    std::vector<Shape> shapes;
    int32_t decisionKey = 100;
    for (const Case& c : cases) {
        std::vector<uint8_t> d = element(decisionKey, 8, "Route");
        d[353] = c.followFlag;
        if (c.twoWay) {
            bytes::store_i32(d.data(), 259, 2);
            bytes::store_f32(d.data(), 263, c.choices[0].second);
            bytes::store_f32(d.data(), 360, c.choices[1].second);
        }
        add(d);
        if (!c.twoWay) {
            int32_t key = decisionKey + 1;
            for (const auto& [definition, percent] : c.choices) {
                std::vector<uint8_t> choice = element(key++, 12, "Way", definition);
                bytes::store_f32(choice.data(), 263, percent);
                bytes::store_i32(choice.data(), 384, decisionKey);
                add(choice);
            }
        }
        shapes.push_back(taskAt(static_cast<int32_t>(shapes.size()), 0, decisionKey, decisionKey, 8));
        decisionKey += 10;
    }
    draw({}, shapes);
    const std::vector<Finding> findings = run();
    const std::vector<int32_t> percent = idsOfKind(findings, 12), duplicate = idsOfKind(findings, 16);
    decisionKey = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(std::count(percent.begin(), percent.end(), decisionKey), c.percentFinding ? 1 : 0);
        EXPECT_EQ(std::count(duplicate.begin(), duplicate.end(), decisionKey), c.duplicateFinding ? 1 : 0);
        decisionKey += 10;
    }
    // The window lists them with their texts.
    OpenModelValidationWindow();
    const std::vector<std::string> texts = listed(ModelValidationWindow());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Error: Percent not =100%"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Warning: Duplicate choices."), 2);
}

TEST_F(ModelValidationTest, DisconnectedPaths_ReportBothStarts_GoToPairsJoinFlows) {
    for (const auto& [r, k, n] : {std::tuple{1, 1, "A"}, {2, 1, "B"}, {3, 1, "C"}, {4, 1, "D"}}) {
        addTask(r, n);
        add(element(r, static_cast<uint8_t>(k), n, r));
    }
    addLinkRecord(1, 1, 2);
    addLinkRecord(2, 3, 4);
    draw({arrow(0, 1, 0, 1, 100), arrow(0, 1, 1, 2, 101)},
         {taskAt(0, 0, 1, 1), taskAt(1, 0, 2, 2), taskAt(0, 1, 3, 3), taskAt(1, 1, 4, 4)});
    EXPECT_EQ(idsOfKind(run(), 6), (std::vector<int32_t>{1, 3}));

    // B -> Go To 5 and Go To 6 -> C, of one definition: the Go To joins the two flows.
    std::vector<uint8_t> first = element(5, 10, "G", 40), second = element(6, 10, "G", 40);
    add(first);
    add(second);
    addLinkRecord(3, 2, 5);
    addLinkRecord(4, 6, 3);
    addShapes({taskAt(2, 0, 5, 5, 10), taskAt(3, 1, 6, 6, 10)});
    EXPECT_TRUE(idsOfKind(run(), 6).empty());
}

TEST_F(ModelValidationTest, GoToPairs_NeedAPartnerWithTheSameRework) {
    // A -> Go To 5 ... Go To 6 -> B (same rework); C -> Go To 7 ... Go To 8 -> D (rework differs).
    for (int32_t k : {1, 2, 3, 4}) {
        const std::string name(1, static_cast<char>('A' + k - 1));
        addTask(k, name.c_str());
        add(element(k, 1, name.c_str(), k));
    }
    for (int32_t k : {5, 6, 7, 8}) {
        std::vector<uint8_t> g = element(k, 10, "G", k < 7 ? 40 : 41);
        g[351] = k == 8 ? 1 : 0;
        add(g);
    }
    addLinkRecord(1, 1, 5);
    addLinkRecord(2, 6, 2);
    addLinkRecord(3, 3, 7);
    addLinkRecord(4, 8, 4);
    draw({arrow(0, 1, 0, 1, 100), arrow(2, 3, 0, 2, 101), arrow(0, 1, 1, 3, 102), arrow(2, 3, 1, 4, 103)},
         {taskAt(0, 0, 1, 1), taskAt(1, 0, 5, 5, 10), taskAt(2, 0, 6, 6, 10), taskAt(3, 0, 2, 2),
          taskAt(0, 1, 3, 3), taskAt(1, 1, 7, 7, 10), taskAt(2, 1, 8, 8, 10), taskAt(3, 1, 4, 4)});
    EXPECT_EQ(idsOfKind(run(), 14), (std::vector<int32_t>{7, 8}));
}

TEST_F(ModelValidationTest, RepositoryDefinitions_NamesAndDecisionTypes) {
    addTask(1, "Review");
    add(element(1, 1, "Review", 1));
    add(element(2, 1, "Approve", 1));      // the definition carries another name: 15
    add(element(3, 1, "Orphan", 77));      // no definition: 15
    std::vector<uint8_t> decision(56, 0);
    bytes::store_i32(decision.data(), 0, 8);
    std::memcpy(decision.data() + 4, "Route", 5);
    ASSERT_EQ(addOrgRecord(39, decision), 0);
    std::vector<uint8_t> good = element(4, 8, "Route", 8), renamed = element(5, 8, "Other", 8), retyped = element(6, 8, "Route", 8);
    bytes::store_i32(retyped.data(), 259, 2);
    add(good);
    add(renamed);
    add(retyped);
    add(element(7, 4, "Sub"));  // a process element naming no process: 13
    draw({}, {taskAt(0, 0, 1, 1), taskAt(1, 0, 2, 2), taskAt(2, 0, 3, 3), taskAt(0, 1, 4, 4, 8), taskAt(1, 1, 5, 5, 8),
              taskAt(2, 1, 6, 6, 8), taskAt(3, 1, 7, 7, 4)});
    const std::vector<Finding> findings = run();
    EXPECT_EQ(idsOfKind(findings, 15), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(idsOfKind(findings, 13), (std::vector<int32_t>{5, 6, 7}));
}

TEST_F(ModelValidationTest, Adjust_LinksTheElementToADefinitionOfItsName_WithoutDuplicates) {
    addTask(1, "Old");
    add(element(1, 3, "Courier", 1));  // an external process, drawn as an External Entity
    draw({}, {taskAt(0, 0, 1, 1, 5)});
    EXPECT_EQ(idsOfKind(run(), 15), std::vector<int32_t>{1});

    AdjustTaskDefinition(1);
    EXPECT_TRUE(idsOfKind(run(), 15).empty());
    const int32_t created = GetElementDefinitionKey(1);
    EXPECT_NE(created, 1);
    // Pointed at the old definition again, a second Adjust reuses the one it made.
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 1, found));
    bytes::store_i32(found[0].data(), 8, 1);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 15, found[0].data()), 0);
    AdjustTaskDefinition(1);
    EXPECT_EQ(GetElementDefinitionKey(1), created);
    int32_t named = 0;
    WalkTableInIndexOrder(10, 0, [&named](const uint8_t* t) {
        named += std::strncmp(reinterpret_cast<const char*>(t + 5), "Courier", 8) == 0 ? 1 : 0;
    });
    EXPECT_EQ(named, 1);
    std::vector<std::vector<uint8_t>> tasks;
    ASSERT_TRUE(FindRecordsLocked(10, 0, created, tasks));
    ASSERT_EQ(tasks.size(), 1u);
    const std::vector<uint8_t>& task = tasks[0];
    EXPECT_EQ(task[4], 1);
    EXPECT_EQ(bytes::load_f32(task.data(), 257), 1.0f);
    EXPECT_EQ(bytes::load_i32(task.data(), 293), 4);
}

TEST_F(ModelValidationTest, Window_ListsFindings_AndOffersAdjustForTaskDefinitionsOnly) {
    openView();
    addTask(1, "Old");
    add(element(1, 1, "Pack", 1));
    draw({}, {taskAt(0, 0, 0, 4), taskAt(1, 0, 1, 5)});  // element 4 undefined; 5 stands alone, renamed
    OpenModelValidationWindow();
    HWND window = ModelValidationWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(listed(window), (std::vector<std::string>{"Error: Undefined item.", "Error: Stand alone item.",
                                                         "Error: No or Invalid Repository "}));
    EXPECT_EQ(text(window, 110),
              "All items of definition should be labeled. Double click on the item and fill in the displayed dialog box");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 109)));

    SendMessageA(GetDlgItem(window, 101), LB_SETCURSEL, 2, 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), 0);
    EXPECT_EQ(text(window, 110), "You can press adjust to Fix the eroor or DELETE and re_enter this object ");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 109)));

    SendMessageA(window, WM_COMMAND, 109, 0);
    EXPECT_EQ(listed(window), (std::vector<std::string>{"Error: Undefined item.", "Error: Stand alone item."}));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 109)));
    EXPECT_EQ(IsDialogChanged(view_), 1);

    // Opening again runs again in the same window.
    addShapes({taskAt(2, 0, 0, 6)});
    OpenModelValidationWindow();
    EXPECT_EQ(ModelValidationWindow(), window);
    EXPECT_EQ(listed(window).size(), 3u);
}

// Every finding the checks can give can be read whole in the window: its line in the list and its
// explanation, wrapped within the box below.
TEST_F(ModelValidationTest, Window_EveryFindingAndExplanationCanBeReadWhole) {
    EnsureGuiForTests();
    openView();
    draw({}, {taskAt(0, 0, 0, 4)});
    OpenModelValidationWindow();
    HWND window = ModelValidationWindow();
    ASSERT_NE(window, 0u);
    HWND list = GetDlgItem(window, 101), box = GetDlgItem(window, 110);
    RECT listArea{}, boxArea{};
    GetClientRect(list, &listArea);
    GetClientRect(box, &boxArea);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    for (UINT kind : {0u, 1u, 6u, 12u, 13u, 14u, 15u, 16u}) {
        char line[128] = {};
        LoadStringA(GetModuleHandleA(nullptr), 100 + kind, line, sizeof line);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, line, static_cast<int>(std::strlen(line)), &size));
        EXPECT_LE(size.cx + 4, listArea.right) << line;
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    for (UINT id : {200u, 201u, 206u, 212u, 213u, 214u, 215u, 216u, 220u}) {
        char explanation[256] = {};
        ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), id, explanation, sizeof explanation), 0);
        SetWindowTextA(box, explanation);
        SIZE wrapped{};
        ASSERT_TRUE(MeasureControlTextForTests(box, boxArea.right, &wrapped));
        EXPECT_LE(wrapped.cy, boxArea.bottom) << explanation;
    }
}

TEST_F(ModelValidationTest, FailedPreparation_IsToldAndNeverReportedClean) {
    struct Case {
        int32_t through, source, target;
        const char* message;
    };
    const Case cases[] = {
        {9, 1, 2, "A connector names a phi that this process does not hold. The process cannot be validated."},
        {0, 9, 2, "A connector starts at an element this process does not hold. The process cannot be validated."},
        {0, 1, 9, "A connector ends at an element this process does not hold. The process cannot be validated."},
    };
    drawCleanPair();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_EQ(addLinkRecord(2, c.source, c.target, c.through), 0);
        presenter_->clear();
        int32_t count = 0;
        EXPECT_TRUE(run(&count).empty());
        EXPECT_EQ(count, -1);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.message);

        OpenModelValidationWindow();
        HWND window = ModelValidationWindow();
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(listed(window).empty());
        EXPECT_NE(text(window, 110), "There are no Formalism Errors in this Diagram.");
        EXPECT_EQ(text(window, 110).rfind("Error:", 0), 0u);
        CloseModelValidationWindow();
        const std::vector<uint8_t> bad = link(2);
        ASSERT_EQ(DeleteRepoRecord(17, bad.data(), 0), 0);
    }
}

}  // namespace
