// Storing the structure tree (table 59 member records) and the procedure trees (table 79 links) of
// the tree dialog from its display. Offsets and numbers are literals.
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/orgdialogs/structure_tree_saves.h"
#include "app/orgdialogs/tree_display.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

class StructureTreeSaveTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    void addField(int32_t key, uint8_t type, uint8_t flag = 0, const char* name = "") {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memset(r.data() + 4, ' ', 35);
        std::memcpy(r.data() + 4, name, std::strlen(name));
        r[40] = type;
        r[121] = flag;
        ASSERT_EQ(addOrgRecord(58, r), 0);
    }
    void addMember(int32_t key, int32_t structure, int32_t member, int32_t position, const char* text, int32_t notes,
                   int32_t count) {
        std::vector<uint8_t> r(222, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, structure);
        bytes::store_i32(r.data(), 8, member);
        bytes::store_i32(r.data(), 12, position);
        std::memcpy(r.data() + 17, text, std::strlen(text));
        bytes::store_i32(r.data(), 53, notes);
        bytes::store_i32(r.data(), 57, count);
        ASSERT_EQ(addOrgRecord(59, r), 0);
    }
    void addProcedure(int32_t key, uint8_t type) {
        std::vector<uint8_t> r(102, 0);
        bytes::store_i32(r.data(), 0, key);
        r[40] = type;
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    void addLink(int32_t key, int32_t parent, int32_t child, int32_t position, uint8_t kind) {
        std::vector<uint8_t> r(38, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, parent);
        bytes::store_i32(r.data(), 8, child);
        bytes::store_i32(r.data(), 12, position);
        r[16] = kind;
        ASSERT_EQ(addOrgRecord(79, r), 0);
    }
    static std::vector<std::vector<uint8_t>> records(int32_t table) {
        std::vector<std::vector<uint8_t>> all;
        RepoTableLock hold(table, 0);
        WalkTableInIndexOrder(table, 0, [&](const uint8_t* r) {
            all.emplace_back(r, r + (table == 59 ? 222 : 38));
        });
        return all;
    }
};

// StoredMember (key, member, position, text, notes, count) as stored.
using StoredMember = std::tuple<int32_t, int32_t, int32_t, std::string, int32_t, int32_t>;

TEST_F(StructureTreeSaveTest, AReorderReaddsMovedMembersWithTheirOldKeysAndNotes) {
    addField(100, 4);
    addField(105, 4);
    for (int32_t f : {101, 102, 103, 104}) addField(f, 0);
    addMember(1, 100, 101, 1, "alpha", 77, 2);
    addMember(2, 100, 102, 2, "beta", 78, 0);
    addMember(3, 100, 103, 3, "gamma", 0, 5);
    addMember(4, 100, 105, 4, "inner", 0, 0);

    CTreeDisplay display;
    display.LinkTreeNodes(0, 100, 0);
    for (const auto& [member, key] : std::vector<std::pair<int32_t, int32_t>>{{101, 1}, {102, 2}, {103, 3}, {105, 4}}) {
        display.LinkTreeNodes(100, member, 0);
        display.SetLastChildLink(100, key);
    }
    // The loop check: a structure dropped onto its own member is refused.
    EXPECT_EQ(display.CanLinkTreeNodes(105, 100), 0);
    // B before A, and a new member D at the end.
    ASSERT_EQ(display.MoveChildUp(100, 1), 1);
    display.LinkTreeNodes(100, 104, 0);

    EXPECT_EQ(SaveStructureTree(display), 0);
    std::map<int32_t, StoredMember> stored;
    for (const auto& r : records(59)) {
        const char* text = reinterpret_cast<const char*>(r.data() + 17);
        stored[bytes::load_i32(r.data(), 12)] = {bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 8),
                                                 bytes::load_i32(r.data(), 4), std::string(text, strnlen(text, 36)),
                                                 bytes::load_i32(r.data(), 53), bytes::load_i32(r.data(), 57)};
    }
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[1], (StoredMember{2, 102, 100, "beta", 78, 0}));
    EXPECT_EQ(stored[2], (StoredMember{1, 101, 100, "alpha", 77, 2}));
    EXPECT_EQ(stored[3], (StoredMember{3, 103, 100, "gamma", 0, 5}));
    EXPECT_EQ(stored[4], (StoredMember{4, 105, 100, "inner", 0, 0}));
    EXPECT_EQ(std::get<1>(stored[5]), 104);
    EXPECT_EQ(std::get<3>(stored[5]), " ");
    EXPECT_GT(std::get<0>(stored[5]), 4);
}

TEST_F(StructureTreeSaveTest, ProcedureTreeWithADuplicateChild_StoresNothing) {
    addProcedure(10, 2);
    addProcedure(11, 3);
    addProcedure(12, 3);
    addProcedure(20, 0);
    addLink(1, 10, 12, 1, 2);
    addLink(2, 20, 11, 1, 1);
    const auto before = records(79);

    CTreeDisplay display;
    display.LinkTreeNodes(0, 10, 0);
    display.LinkTreeNodes(10, 11, 0);
    display.LinkTreeNodes(10, 11, 0);
    ASSERT_EQ(display.HasChildIdTwice(10, 11), 1);
    EXPECT_EQ(SaveProcedureTree(0, display, 2), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Can't save, remove duplicate children first");
    EXPECT_EQ(records(79), before);

    display.UnlinkTreeNodes(1, 10, 11);
    display.LinkTreeNodes(10, 12, 0);
    EXPECT_EQ(SaveProcedureTree(0, display, 2), 0);
    std::vector<std::tuple<int32_t, int32_t, int32_t, int>> links;
    for (const auto& r : records(79))
        links.emplace_back(bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), bytes::load_i32(r.data(), 12), r[16]);
    std::sort(links.begin(), links.end());
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int>> expected = {
        {10, 11, 1, 2}, {10, 12, 2, 2}, {20, 11, 1, 1}};
    EXPECT_EQ(links, expected);
}


int32_t RowOf(const CTreeDisplay& d, int32_t id, int32_t parent) {
    for (size_t r = 0; r < d.rows.size(); ++r) {
        int32_t place = -1;
        const int32_t up = d.FindParentRow(static_cast<int32_t>(r), &place);
        const int32_t upId = up < 0 ? 0 : d.rows[static_cast<size_t>(up)].id;
        if (d.rows[r].id == id && upId == parent) return static_cast<int32_t>(r);
    }
    return -1;
}

LPARAM Pair(int32_t id, int32_t parent) { return static_cast<LPARAM>((static_cast<uint32_t>(id) << 16) | (parent & 0xFFFF)); }

// The data-structure tree as a user edits it: the structures with their members, a structure
// dropped onto its own member adds nothing, a member shifted down is stored at its new place.
TEST_F(StructureTreeSaveTest, StructListDialog_DropOntoOwnMemberAndReorder) {
    addField(100, 4);
    addField(105, 4);
    addField(101, 0);
    addField(102, 1);
    addMember(1, 100, 101, 1, "a", 61, 0);
    addMember(2, 100, 105, 2, "m", 0, 0);
    addMember(3, 105, 102, 1, "b", 0, 0);
    std::vector<std::string> texts;
    bool loopRefused = false;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        for (const auto& row : d->rows) texts.push_back(d->NodeText(row.id));
        HWND host = GetDlgItem(dialog, 9002);
        // Copy S and click its member M (a structure): the loop check refuses the link.
        d->selectedRow = RowOf(*d, 100, 0);
        SendMessageA(dialog, WM_COMMAND, 9005, 0);
        SendMessageA(host, 1148, 0, Pair(105, 100));
        loopRefused = d->HasChildId(105, 100) == 0 && d->HasChildId(100, 105) == 1;
        // A goes below M.
        d->selectedRow = RowOf(*d, 101, 100);
        ASSERT_GE(d->selectedRow, 0);
        SendMessageA(dialog, WM_COMMAND, 9009, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(OpenStructureListDialog(0, 0, 0), 0);
    EXPECT_TRUE(loopRefused);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " (struct)"), texts.end());
    std::map<int32_t, std::pair<int32_t, int32_t>> stored;  // key: (member, position)
    for (const auto& r : records(59)) stored[bytes::load_i32(r.data(), 0)] = {bytes::load_i32(r.data(), 8), bytes::load_i32(r.data(), 12)};
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1], (std::pair<int32_t, int32_t>{101, 2}));
    EXPECT_EQ(stored[2], (std::pair<int32_t, int32_t>{105, 1}));
    EXPECT_EQ(stored[3], (std::pair<int32_t, int32_t>{102, 1}));
}

// Moving a member onto a structure that holds it already takes it from its old structure and says so
// under the program's name, with the error icon.
TEST_F(StructureTreeSaveTest, StructListDialog_MoveOntoAParentThatHoldsTheChild) {
    addField(100, 4);
    addField(105, 4);
    addField(101, 0);
    addMember(1, 100, 101, 1, "a", 0, 0);
    addMember(2, 105, 101, 1, "b", 0, 0);
    bool takenFromOld = false, keptUnderNew = false;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        HWND host = GetDlgItem(dialog, 9002);
        d->selectedRow = RowOf(*d, 101, 100);
        ASSERT_GE(d->selectedRow, 0);
        SendMessageA(host, 1148, 0, Pair(101, 100));
        SendMessageA(dialog, WM_COMMAND, 9014, 0);
        SendMessageA(host, 1148, 0, Pair(105, 0));
        takenFromOld = d->HasChildId(100, 101) == 0;
        keptUnderNew = d->HasChildId(105, 101) == 1 && d->HasChildIdTwice(105, 101) == 0;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 0);
    EXPECT_TRUE(takenFromOld);
    EXPECT_TRUE(keptUnderNew);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Child already Exist");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(StructureTreeSaveTest, StructListDialog_TheTopLevelFieldsStandInNameOrder) {
    addField(200, 4, 0, "Zeta");
    addField(201, 4, 0, "Alpha");
    addField(202, 1, 2, "Middle");  // the default structure
    addField(203, 0, 0, "Beta");    // a plain field is no top-level entry
    std::vector<int32_t> rows;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        for (const auto& row : d->rows) rows.push_back(row.id);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenStructureListDialog(0, 0, 0), 0);
    EXPECT_EQ(rows, (std::vector<int32_t>{201, 202, 200}));
}

// What the tree dialog asked of the object-fields library: (dialog, first value, second value).
std::vector<std::tuple<std::string, int32_t, int32_t>>& SheetCalls() {
    static std::vector<std::tuple<std::string, int32_t, int32_t>> calls;
    return calls;
}

// The object each object sheet was asked to show at once (its id argument; 0 for a new object).
std::vector<int32_t>& SheetObjectsShown() {
    static std::vector<int32_t> shown;
    return shown;
}

ProcessPageSheets InstallRecordingSheets() {
    SheetCalls().clear();
    SheetObjectsShown().clear();
    ProcessPageSheets sheets = InstalledProcessPageSheets();
    sheets.showStructureFieldsDialog = [](HWND, int32_t field) {
        SheetCalls().emplace_back("structure fields", field, 0);
        return 0;
    };
    sheets.showDataFieldsDialog = [](HWND, int32_t structure, int32_t field) {
        SheetCalls().emplace_back("data fields", structure, field);
        return 0;
    };
    sheets.showGoalSheet = [](HWND, int32_t type, int32_t shown, int32_t* id) {
        SheetCalls().emplace_back("object", type, *id);
        SheetObjectsShown().push_back(shown);
        return 0;
    };
    return SetProcessPageSheets(sheets);
}

void PumpPosted() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST_F(StructureTreeSaveTest, StructListDialog_ObjectSheetsAskToSaveTheTreeFirst) {
    using Call = std::tuple<std::string, int32_t, int32_t>;
    addProcedure(10, 2);  // a function
    addProcedure(11, 3);  // a procedure under it
    addLink(1, 10, 11, 1, 2);
    const ProcessPageSheets before = InstallRecordingSheets();
    size_t linksAfterNo = 0;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        // No changes: "Function" makes a new function at once.
        SendMessageA(dialog, WM_COMMAND, 103, 0);
        // The procedure taken from its function: "Procedure" asks first; No keeps the change unstored.
        d = CurrentTreeDisplay(tree_kind::StructureFields);
        d->selectedRow = RowOf(*d, 11, 10);
        ASSERT_GE(d->selectedRow, 0);
        SendMessageA(dialog, WM_COMMAND, 9006, 0);
        presenter_->answer(IDNO);
        SendMessageA(dialog, WM_COMMAND, 9017, 0);
        linksAfterNo = records(79).size();
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 9017, 0);
        // A double click on the function opens its sheet.
        d = CurrentTreeDisplay(tree_kind::StructureFields);
        d->selectedRow = RowOf(*d, 10, 0);
        ASSERT_GE(d->selectedRow, 0);
        SendMessageA(GetDlgItem(dialog, 9002), 1135, 0, 0);
        PumpPosted();
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 2);
    EXPECT_EQ(SheetCalls(), (std::vector<Call>{{"object", 2, 0}, {"object", 3, 0}, {"object", 2, 10}}));
    EXPECT_EQ(SheetObjectsShown(), (std::vector<int32_t>{0, 0, 10})) << "new objects, then the function double-clicked";
    std::vector<std::string> texts;
    for (const auto& b : presenter_->boxes()) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Save changes?", "Save changes?"}));
    EXPECT_EQ(linksAfterNo, 1u) << "No stores nothing";
    // Yes stored the tree: the function stands alone, the procedure in no link of kind 2.
    for (const auto& r : records(79))
        if (r[16] == 2) { EXPECT_NE(bytes::load_i32(r.data(), 8), 11); }
    SetProcessPageSheets(before);
}

// A user's double click on a row of the tree: press, release, the double click and its release.
// The last release takes the selection off the row again.
void DoubleClickRow(const CTreeDisplay& d, int32_t row) {
    const int32_t level = d.rows[static_cast<size_t>(row)].level;
    const int x = (level - 1) * d.indent + 4 * level + 2 - (d.indent + 4) * d.scrollH;
    const int y = (row - d.scrollV) * d.rowHeight + d.rowHeight / 2;
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageA(d.tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(d.tree, WM_LBUTTONUP, 0, at);
    SendMessageA(d.tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(d.tree, WM_LBUTTONUP, 0, at);
    PumpPosted();
}

// A double click opens the sheet of the node's own object: the parent's type for a node that takes
// children, the leaf's for a leaf, in each procedure tree; a policy in the Function Policy Tree is a leaf.
TEST_F(StructureTreeSaveTest, StructListDialog_ADoubleClickOpensTheSheetOfTheNodesOwnType) {
    using Call = std::tuple<std::string, int32_t, int32_t>;
    struct Case {
        int32_t kind;
        uint8_t parentType, childType;
    } const cases[] = {
        {4, 2, 0},  // function, policy
        {1, 0, 1},  // policy, business rule
        {2, 2, 3},  // function, procedure
    };
    int32_t linkKey = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int32_t parent = 10 * c.kind, child = parent + 1;
        addProcedure(parent, c.parentType);
        addProcedure(child, c.childType);
        addLink(linkKey++, parent, child, 1, static_cast<uint8_t>(c.kind));
        const ProcessPageSheets before = InstallRecordingSheets();
        presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
            // By the mouse, then by the host control's message with the row selected.
            for (bool mouse : {true, false}) {
                for (int32_t node : {parent, child}) {
                    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
                    ASSERT_NE(d, nullptr);
                    const int32_t row = RowOf(*d, node, node == child ? parent : 0);
                    ASSERT_GE(row, 0);
                    if (mouse) {
                        DoubleClickRow(*d, row);
                        continue;
                    }
                    d->selectedRow = row;
                    SendMessageA(GetDlgItem(dialog, 9002), 1135, 0, 0);
                    PumpPosted();
                }
            }
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        OpenStructureListDialog(0, 0, c.kind);
        const Call first{"object", c.parentType, parent}, second{"object", c.childType, child};
        EXPECT_EQ(SheetCalls(), (std::vector<Call>{first, second, first, second}));
        EXPECT_EQ(SheetObjectsShown(), (std::vector<int32_t>{parent, child, parent, child})) << "the sheet opens on the node's object";
        EXPECT_TRUE(presenter_->boxes().empty());
        SetProcessPageSheets(before);
    }
}

// Changes stored through the question of a double click: the double-clicked node's sheet opens, and
// the tree, stored now, asks nothing at the next double click.
TEST_F(StructureTreeSaveTest, StructListDialog_ADoubleClickAfterYesOpensTheSheetAndAsksNoMore) {
    using Call = std::tuple<std::string, int32_t, int32_t>;
    addProcedure(10, 2);  // a function
    addProcedure(11, 0);  // two policies under it
    addProcedure(12, 0);
    addLink(1, 10, 11, 1, 4);
    addLink(2, 10, 12, 2, 4);
    const ProcessPageSheets before = InstallRecordingSheets();
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        d->selectedRow = RowOf(*d, 11, 10);
        ASSERT_GE(d->selectedRow, 0);
        SendMessageA(dialog, WM_COMMAND, 9009, 0);  // Shift Down: a change
        presenter_->answer(IDYES);
        for (int round = 0; round < 2; ++round) {
            d = CurrentTreeDisplay(tree_kind::StructureFields);
            const int32_t row = RowOf(*d, 12, 10);
            ASSERT_GE(row, 0);
            DoubleClickRow(*d, row);
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 4);
    EXPECT_EQ(SheetCalls(), (std::vector<Call>{{"object", 0, 12}, {"object", 0, 12}}));
    std::vector<std::string> texts;
    for (const auto& b : presenter_->boxes()) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Save changes?"}));
    // Stored in the new order: 12 before 11.
    std::map<int32_t, int32_t> children;  // position -> child
    for (const auto& r : records(79))
        if (r[16] == 4 && bytes::load_i32(r.data(), 4) == 10) children[bytes::load_i32(r.data(), 12)] = bytes::load_i32(r.data(), 8);
    EXPECT_EQ(children, (std::map<int32_t, int32_t>{{1, 12}, {2, 11}}));
    SetProcessPageSheets(before);
}

// The tree an object sheet builds again keeps the zoom the user chose: after "Zoom In" twice a new
// function's sheet, a double click's sheet and "Zoom Out" then act on the zoomed tree.
TEST_F(StructureTreeSaveTest, StructListDialog_TheTreeRebuiltAfterASheetKeepsItsZoom) {
    addProcedure(10, 2);  // a function
    addProcedure(11, 0);  // a policy under it
    addLink(1, 10, 11, 1, 4);
    const ProcessPageSheets before = InstallRecordingSheets();
    struct Zoom {
        int32_t charWidth, charHeight, rowHeight, indent;
        bool operator==(const Zoom&) const = default;
    };
    auto zoomOf = [](const CTreeDisplay& d) { return Zoom{d.charWidth, d.charHeight, d.rowHeight, d.indent}; };
    std::vector<Zoom> seen;
    Zoom opened{}, zoomed{};
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        opened = zoomOf(*d);
        SendMessageA(dialog, WM_COMMAND, 9011, 0);  // Zoom In
        SendMessageA(dialog, WM_COMMAND, 9011, 0);
        zoomed = zoomOf(*CurrentTreeDisplay(tree_kind::StructureFields));
        SendMessageA(dialog, WM_COMMAND, 103, 0);  // "Function": a new function's sheet
        seen.push_back(zoomOf(*CurrentTreeDisplay(tree_kind::StructureFields)));
        d = CurrentTreeDisplay(tree_kind::StructureFields);
        const int32_t row = RowOf(*d, 11, 10);
        ASSERT_GE(row, 0);
        DoubleClickRow(*d, row);
        seen.push_back(zoomOf(*CurrentTreeDisplay(tree_kind::StructureFields)));
        SendMessageA(dialog, WM_COMMAND, 9012, 0);  // Zoom Out
        seen.push_back(zoomOf(*CurrentTreeDisplay(tree_kind::StructureFields)));
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 4);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(zoomed.charWidth, opened.charWidth + 2) << "two steps in";
    EXPECT_EQ(zoomed.rowHeight, 2 * zoomed.charWidth);
    EXPECT_TRUE(seen[0] == zoomed) << "after the new function's sheet: " << seen[0].charWidth << " wide";
    EXPECT_TRUE(seen[1] == zoomed) << "after the double click's sheet: " << seen[1].charWidth << " wide";
    EXPECT_EQ(seen[2].charWidth, opened.charWidth + 1) << "a step out of the kept zoom";
    SetProcessPageSheets(before);
}

TEST_F(StructureTreeSaveTest, StructListDialog_DetailsAndDataFieldsComeBackToTheSelectedNode) {
    using Call = std::tuple<std::string, int32_t, int32_t>;
    addField(100, 4, 0, "Order");
    addField(101, 0, 0, "Amount");
    addMember(1, 100, 101, 1, "a", 0, 0);
    const ProcessPageSheets before = InstallRecordingSheets();
    int32_t selectedAfter = -2, expected = -1;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        CTreeDisplay* d = CurrentTreeDisplay(tree_kind::StructureFields);
        ASSERT_NE(d, nullptr);
        d->selectedRow = RowOf(*d, 101, 100);
        ASSERT_GT(d->selectedRow, 0);
        SendMessageA(dialog, WM_COMMAND, 9003, 0);
        SendMessageA(dialog, WM_COMMAND, 9007, 0);
        d = CurrentTreeDisplay(tree_kind::StructureFields);
        expected = RowOf(*d, 101, 100);
        selectedAfter = d->selectedRow;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 0);
    EXPECT_EQ(SheetCalls(), (std::vector<Call>{{"structure fields", 101, 0}, {"data fields", 1, 101}}));
    EXPECT_TRUE(presenter_->boxes().empty()) << "no changes, no question";
    EXPECT_EQ(selectedAfter, expected);
    SetProcessPageSheets(before);
}

// A procedure twice under one function: OK keeps the dialog open with the message and stores nothing.
TEST_F(StructureTreeSaveTest, StructListDialog_DuplicateProcedureKeepsTheDialogOpen) {
    addProcedure(10, 2);
    addProcedure(11, 3);
    addLink(1, 10, 11, 1, 2);
    addLink(2, 10, 11, 2, 2);
    const auto before = records(79);
    bool stayedOpen = false;
    std::string caption;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenStructureListDialog(0, 0, 2);
    EXPECT_EQ(caption, "Function Procedure Tree");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Can't save, remove duplicate children first");
    EXPECT_EQ(records(79), before);
}

// Every caption of the tree dialog fits its button and no two shown controls overlap, in the
// data-structure tree and in each procedure tree with its object buttons.
TEST_F(StructureTreeSaveTest, StructListDialog_EveryCaptionFitsItsButton) {
    EnsureGuiForTests();  // the captions are measured in the fonts they are drawn in
    addField(100, 4, 0, "Order");
    for (int32_t kind : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> faults;
        bool shown = false;
        presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
            shown = true;
            faults = DialogLayoutFaults(dialog);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        OpenStructureListDialog(0, 0, kind);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    }
}

}  // namespace
