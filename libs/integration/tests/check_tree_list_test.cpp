// The check-state tree lists: the structures tree of the exports over a fixture organisation and
// the business-object tree of the import over server business objects, driven by clicks.
#include "libs/integration/check_tree_list.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/structures_tree.h"

#include "fake_repository_host.h"
#include "structure_fixture.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace fixture;

class TreeListFixture : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetObjaraHostWindow(MakeFakeRepositoryHost());
        PutStructureFixture();
        parent_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0, 0, nullptr);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 500, 200, parent_,
                                static_cast<HMENU>(19011), 0, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        PlatformTest::TearDown();
    }
    HWND parent_ = 0, list_ = 0;
};

// The rows by their first column, depth first.
template <class Tree>
std::vector<std::string> RowNames(const Tree& tree) {
    std::vector<std::string> names;
    for (HTLITEM row : tree.Tree().Descendants(TLI_ROOT)) names.push_back(tree.Tree().Text(row, 0));
    return names;
}

template <class Tree>
std::vector<HTLITEM> RowsNamed(const Tree& tree, const std::string& name) {
    std::vector<HTLITEM> rows;
    for (HTLITEM row : tree.Tree().Descendants(TLI_ROOT))
        if (tree.Tree().Text(row, 0) == name) rows.push_back(row);
    return rows;
}

std::vector<int32_t> Keys(const std::vector<CStructureEntry*>& entries) {
    std::vector<int32_t> keys;
    for (const CStructureEntry* entry : entries) keys.push_back(entry->Key);
    return keys;
}

TEST_F(TreeListFixture, StructuresTree_NestsUsedStructuresAndDisablesOnesWithoutMembers) {
    CStructuresTree tree;
    tree.Attach(list_);
    tree.SetupColumns(0);
    EXPECT_EQ(tree.Tree().ColumnTitle(0), "SM Name");
    EXPECT_EQ(tree.Tree().ColumnTitle(4), "Overwrite");
    tree.RefillStructures();
    // Line is used inside Order and Invoice: never at the top; the system structure never.
    EXPECT_EQ(RowNames(tree), (std::vector<std::string>{"OrderBO", "Line", "EmptyBO", "InvoiceBO", "Line"}));
    const HTLITEM empty = RowsNamed(tree, "EmptyBO")[0];
    EXPECT_FALSE(tree.IsRowEnabled(empty));
    EXPECT_EQ(tree.Entry(empty)->OverwriteState, 2);
    EXPECT_EQ(tree.Entry(empty)->CheckState, 2);
    EXPECT_EQ(tree.Tree().Image(empty), 4);

    // A click on the disabled row changes nothing; it is never collected.
    tree.OnStructureRowClick(empty, 0);
    tree.OnStructureRowClick(empty, 4);
    EXPECT_EQ(tree.Entry(empty)->CheckState, 2);
    std::vector<CStructureEntry*> chosen;
    tree.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_TRUE(chosen.empty());

    // Ticking Order ticks Line below it; nested structures come first. Until the server's business
    // objects are known every row keeps the business object (state 0) and nothing is exported.
    CJyComponentList nothingOnServer;
    tree.MarkExistingOnServer(TLI_ROOT, &nothingOnServer);
    const HTLITEM order = RowsNamed(tree, "OrderBO")[0];
    tree.OnStructureRowClick(order, 0);
    EXPECT_EQ(tree.Tree().Image(order), 3);
    tree.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_EQ(Keys(chosen), (std::vector<int32_t>{kLine, kOrder}));
    tree.OnStructureRowClick(order, 1);
    chosen.clear();
    tree.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_TRUE(chosen.empty());
}

// A member name that fills its 100 bytes is read within them, not on into the value at byte 161.
TEST_F(TreeListFixture, StructuresTree_AMemberNameThatFillsItsField) {
    for (auto& member : Repository().tables[59])
        if (bytes::load_i32(member.data(), 4) == kOrder && bytes::load_i32(member.data(), 8) == kLine) {
            std::fill(member.begin() + 61, member.begin() + 161, 'n');
            bytes::store_i32(member.data(), 161, 0x43434343);
        }
    CStructuresTree tree;
    tree.Attach(list_);
    tree.SetupColumns(0);
    tree.RefillStructures();
    EXPECT_EQ(RowsNamed(tree, std::string(100, 'n')).size(), 1u);
}

TEST_F(TreeListFixture, StructuresTree_OverwriteFollowsTheDefinitionAndTheServer) {
    CStructuresTree tree;
    tree.Attach(list_);
    tree.SetupColumns(0);
    tree.RefillStructures();
    CJyComponentList server;
    CJyBusinessObject line;
    line.Name = "lineBO";
    server.Add(&line);
    tree.MarkExistingOnServer(TLI_ROOT, &server);
    const std::vector<HTLITEM> lines = RowsNamed(tree, "Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(tree.Entry(lines[0])->OverwriteState, 0);
    EXPECT_EQ(tree.Entry(RowsNamed(tree, "OrderBO")[0])->OverwriteState, 2);

    // An existing business object left unchanged is not exported; switched on in one place, it is
    // switched on everywhere.
    const HTLITEM invoice = RowsNamed(tree, "InvoiceBO")[0];
    tree.OnStructureRowClick(invoice, 0);
    std::vector<CStructureEntry*> chosen;
    tree.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_EQ(Keys(chosen), (std::vector<int32_t>{kInvoice}));
    tree.OnStructureRowClick(lines[1], 4);
    EXPECT_EQ(tree.Entry(lines[0])->OverwriteState, 1);
    EXPECT_EQ(tree.Tree().ColumnImage(lines[0], 4), 3);
    chosen.clear();
    tree.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_EQ(Keys(chosen), (std::vector<int32_t>{kLine, kInvoice}));
    // A new business object cannot be switched to "keep".
    tree.OnStructureRowClick(invoice, 4);
    EXPECT_EQ(tree.Entry(invoice)->OverwriteState, 2);
}

TEST_F(TreeListFixture, StructuresTree_MessageModeAndCheckImagesOff) {
    CStructuresTree message;
    message.Attach(list_);
    message.SetupColumns(1);
    EXPECT_EQ(message.Tree().ColumnTitle(0), "Drenn Name");
    EXPECT_EQ(message.Tree().ColumnTitle(1), "Main Field");
    message.RefillStructures();
    EXPECT_EQ(RowNames(message), (std::vector<std::string>{"Order", "Line", "Empty", "Invoice", "Line"}));
    message.DeleteAllRows(TLI_ROOT);
    EXPECT_TRUE(message.Tree().Descendants(TLI_ROOT).empty());

    CStructuresTree all;
    all.checkImagesOn = 0;
    all.Attach(list_);
    all.SetupColumns(0);
    all.AddStructureRows({kOrder, kEmpty});
    CJyComponentList nothingOnServer;
    all.MarkExistingOnServer(TLI_ROOT, &nothingOnServer);
    std::vector<CStructureEntry*> chosen;
    all.CollectChosenEntries(TLI_ROOT, chosen);
    EXPECT_EQ(Keys(chosen), (std::vector<int32_t>{kLine, kOrder}));  // every enabled row counts
}

// Server business objects: Order and Invoice depend on Line.
struct ServerObjects {
    CJyComponentList list;
    ServerObjects() {
        for (const char* name : {"Order", "Invoice", "Line"}) {
            auto* object = new CJyBusinessObject;
            object->Name = name;
            object->Path = std::string("/xsd/") + name + ".xsd";
            if (std::string(name) != "Line") {
                auto* dependency = new CJyDependency;
                dependency->Name = "Line";
                dependency->Direction = "in";
                object->AddDependency(dependency);
            }
            list.Add(object);
        }
    }
    ~ServerObjects() { list.DeleteAll(); }
};

TEST_F(TreeListFixture, BoTree_OverwriteOfOneRowChangesEveryRowOfTheName_NewStaysNew) {
    Repository().tables[58][1].assign(348, 0);  // Line's structure now carries the server's name
    PutDataField(kLine, "Line", 4, "LINE");
    CBoTreeList tree;
    tree.Attach(list_);
    tree.InitControl();
    EXPECT_EQ(tree.Tree().ColumnTitle(0), "SM Name");
    EXPECT_EQ(tree.Tree().ColumnTitle(1), "Overwrite");
    ServerObjects server;
    ASSERT_TRUE(tree.FillFromBusinessObjects(&server.list));
    tree.MatchRepository(TLI_ROOT);
    const std::vector<HTLITEM> lines = RowsNamed(tree, "Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(tree.Item(lines[0])->OverwriteState, 0);
    EXPECT_EQ(tree.Item(lines[0])->StructureKey, kLine);
    const HTLITEM order = RowsNamed(tree, "Order")[0];
    EXPECT_EQ(tree.Item(order)->OverwriteState, 2);
    EXPECT_EQ(tree.Item(order)->Path, "/xsd/Order.xsd");

    tree.OnRowClick(lines[0], 1);
    EXPECT_EQ(tree.Item(lines[1])->OverwriteState, 1);
    EXPECT_EQ(tree.Tree().ColumnImage(lines[1], 1), 3);
    tree.OnRowClick(order, 1);
    EXPECT_EQ(tree.Item(order)->OverwriteState, 2);

    // Choosing Order chooses its Line; children come first.
    tree.OnRowClick(order, 0);
    std::vector<CBoTreeItem*> chosen;
    tree.CollectChosen(TLI_ROOT, chosen);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]->Name, "Line");
    EXPECT_EQ(chosen[1]->Name, "Order");
    // Kept again, the existing Line is no longer imported.
    tree.OnRowClick(lines[1], 1);
    chosen.clear();
    tree.CollectChosen(TLI_ROOT, chosen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->Name, "Order");
}

// The picture and text the list view shows in a column of a row.
std::pair<int, std::string> Cell(HWND list, int row, int column) {
    char text[64] = "";
    LVITEMA item{};
    item.mask = LVIF_IMAGE | LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return {item.iImage, text};
}

// The Overwrite column shows the state images (2 keep, 3 overwrite, 4 new) with no text, as the
// check column does; the drawn list shows the grey box of a new business object in that column.
TEST_F(TreeListFixture, BoTree_TheOverwriteColumnShowsTheStateImages) {
    EnsureGuiForTests();
    Repository().tables[58][1].assign(348, 0);
    PutDataField(kLine, "Line", 4, "LINE");
    CBoTreeList tree;
    tree.Attach(list_);
    tree.InitControl();
    ServerObjects server;
    ASSERT_TRUE(tree.FillFromBusinessObjects(&server.list));
    tree.MatchRepository(TLI_ROOT);
    for (HTLITEM row : tree.Tree().Descendants(TLI_ROOT)) tree.Tree().Expand(row, true);
    tree.Tree().Refresh();
    const auto rowOf = [&](HTLITEM item) {
        const std::vector<HTLITEM> shown = tree.Tree().VisibleItems();
        return static_cast<int>(std::find(shown.begin(), shown.end(), item) - shown.begin());
    };
    const HTLITEM order = RowsNamed(tree, "Order")[0];
    const HTLITEM line = RowsNamed(tree, "Line")[0];
    EXPECT_EQ(Cell(list_, rowOf(order), 1), std::make_pair(4, std::string()));
    EXPECT_EQ(Cell(list_, rowOf(line), 1), std::make_pair(2, std::string()));
    tree.OnRowClick(line, 1);
    EXPECT_EQ(Cell(list_, rowOf(line), 1), std::make_pair(3, std::string()));
    EXPECT_EQ(Cell(list_, rowOf(RowsNamed(tree, "Line")[1]), 1), std::make_pair(3, std::string()));

    ShowWindow(parent_, SW_SHOW);
    const RenderedImage drawn = GrabWindowToImage(list_);
    ASSERT_FALSE(drawn.empty());
    RECT cell{};
    cell.left = LVIR_BOUNDS;
    SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(rowOf(order)), reinterpret_cast<LPARAM>(&cell));
    cell.left = static_cast<LONG>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0));
    cell.right = cell.left + static_cast<LONG>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_GE(drawn.count(cell, RGB(160, 160, 160)), 40) << "the grey box of a new business object";
}

TEST_F(TreeListFixture, BoTree_NoTreeLeavesTheRowsAsTheyAre) {
    CBoTreeList tree;
    tree.Attach(list_);
    tree.InitControl();
    ServerObjects server;
    ASSERT_TRUE(tree.FillFromBusinessObjects(&server.list));
    const size_t rows = tree.Tree().Descendants(TLI_ROOT).size();
    CJyComponentList none;
    EXPECT_FALSE(tree.FillFromBusinessObjects(&none));
    EXPECT_FALSE(tree.FillFromBusinessObjects(nullptr));
    EXPECT_EQ(tree.Tree().Descendants(TLI_ROOT).size(), rows);
}

}  // namespace
