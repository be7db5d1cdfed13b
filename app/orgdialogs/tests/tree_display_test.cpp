// The tree displays: the model (links, loop check, roots, rows, copy numbers, levels, row pairs),
// the drawing on a recording context (connector elbows and colours, page counts), the builders
// with their cycle reports, the link check, the windows (level buttons, launch, lock) and printing.
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using TreeRow = CTreeDisplay::TreeRow;

std::vector<uint8_t> Links(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    std::vector<uint8_t> block(pairs.size() * 9, 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
        bytes::store_i32(block.data(), i * 9, pairs[i].first);
        bytes::store_i32(block.data(), i * 9 + 4, pairs[i].second);
    }
    return block;
}

std::vector<int32_t> RowIds(const CTreeDisplay& d) {
    std::vector<int32_t> ids;
    for (const TreeRow& r : d.rows) ids.push_back(r.id);
    return ids;
}

// A display with fixed geometry, as the tree window would set it for an 8-pixel font.
void FixedGeometry(CTreeDisplay& d) {
    d.charWidth = 8;
    d.charHeight = 16;
    d.boxWidth = d.boxHeight = 54;
    d.rowHeight = d.indent = 16;
}

}  // namespace

TEST(TreeDisplayModel, LinkTreeNodes_AnswersAndCreatesNodes) {
    CTreeDisplay d;
    EXPECT_EQ(d.LinkTreeNodes(0, 0, 0), 0);
    EXPECT_EQ(d.LinkTreeNodes(-1, 3, 0), 0);
    EXPECT_EQ(d.LinkTreeNodes(0, 5, 0), 1);
    d.CollectTreeRoots();
    EXPECT_EQ(d.rootIds, std::vector<int32_t>{5});
    EXPECT_EQ(d.LinkTreeNodes(0, 5, 0), 0);

    CTreeDisplay e;
    EXPECT_EQ(e.LinkTreeNodes(7, 8, 1), 2);
    e.RebuildTreeRows();
    EXPECT_EQ(e.rootIds, std::vector<int32_t>{7});
    EXPECT_EQ(RowIds(e), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(e.nodes[0].lock, 1);
    EXPECT_EQ(e.LinkTreeNodes(7, 8, 0xFF), 1) << "the same link again lists the child twice";
    e.RebuildTreeRows();
    EXPECT_EQ(RowIds(e), (std::vector<int32_t>{7, 8, 8}));
    EXPECT_EQ(e.nodes[0].lock, -1) << "the attribute byte is sign-extended";
    e.UnlinkTreeNodes(-1, 7, 8);
    EXPECT_EQ(e.CountChildren(7), 1);
    EXPECT_EQ(e.CountParents(8), 1);
}

TEST(TreeDisplayModel, CanLinkTreeNodes_RefusesEveryCycle) {
    CTreeDisplay d;
    EXPECT_EQ(d.CanLinkTreeNodes(7, 7), 0);
    d.LinkTreeNodes(7, 8, 0);
    d.LinkTreeNodes(8, 9, 0);
    const struct {
        int32_t parent, child;
        bool allowed;
    } cases[] = {{9, 7, false}, {9, 8, false}, {8, 7, false}, {7, 9, true}, {4, 7, true}, {-1, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.parent) + "->" + std::to_string(c.child));
        EXPECT_EQ(d.CanLinkTreeNodes(c.parent, c.child) != 0, c.allowed);
    }
}

TEST(TreeDisplayModel, CopiesOfOneFieldAreNumberedAndShownFromZero) {
    CTreeDisplay d;
    d.title_ = tree_kind::StructureFields;
    d.LinkTreeNodes(1, 10, 0);
    d.LinkTreeNodes(1, 11, 0);
    d.LinkTreeNodes(1, 12, 0);
    d.LinkTreeNodes(11, 20, 0);  // the second copy's own member shows between the copies
    for (int32_t id : {10, 11, 12}) d.nodes[static_cast<size_t>(d.FindTreeNode(id))].baseId = 50;
    d.RebuildTreeRows();
    std::vector<std::pair<int32_t, int32_t>> numbered;
    for (const TreeRow& r : d.rows) numbered.push_back({r.id, r.occurrence});
    EXPECT_EQ(numbered, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {10, 1}, {11, 2}, {20, 0}, {12, 3}}));

    // Shown as [0], [1], [2] in the vertical drawing.
    FixedGeometry(d);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 400, 200);
    SelectObject(dc, canvas);
    d.pageHeight = 200;
    StartDrawingLog(dc);
    d.PaintVerticalTree(0, dc, 0, 0, 1);
    std::vector<std::string> suffixes;
    for (const DrawCall& c : StopDrawingLog(dc))
        if (c.name == "ExtTextOut" && c.text.find('[') != std::string::npos) suffixes.push_back(c.text);
    DeleteDC(dc);
    DeleteObject(canvas);
    EXPECT_EQ(suffixes, (std::vector<std::string>{"[0]", "[1]", "[2]"}));
}

// The path of a row as its two blocks hold it: the records' int32s and the names.
struct RowPath {
    std::vector<int32_t> records;
    std::vector<std::string> names;
};

RowPath PathOfRow(const CTreeDisplay& d, int32_t row, bool withLinks) {
    const ChoicePathBlocks blocks = withLinks ? d.BuildRowPathWithLinks(row) : d.BuildRowPath(row);
    const HGLOBAL records = blocks.records(), names = blocks.names();
    const int32_t count = blocks.count();
    RowPath path;
    const size_t ints = withLinks ? 3 : 2, nameBytes = withLinks ? 45 : 245;
    if (count <= 0) {
        EXPECT_EQ(records, 0u);
        EXPECT_EQ(names, 0u);
        return path;
    }
    EXPECT_EQ(GlobalSize(records), static_cast<size_t>(count) * ints * 4);
    EXPECT_EQ(GlobalSize(names), static_cast<size_t>(count) * nameBytes);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(records));
    const auto* n = static_cast<const uint8_t*>(GlobalLock(names));
    for (size_t i = 0; i < static_cast<size_t>(count) * ints; ++i) path.records.push_back(bytes::load_i32(r, i * 4));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) path.names.push_back(bytes::load_text(n, i * nameBytes, nameBytes));
    GlobalUnlock(records);
    GlobalUnlock(names);
    return path;
}

// Order (10) and Invoice (15) both hold Line (20, link 1 and 2); Line holds Phone (30) three times
// (link 3), and Phone holds Digits (40, link 4). Synthetic ids start at 1000.
class FieldInsertion : public ::testing::Test {
protected:
    void SetUp() override {
        FreeFieldNameList();
        FieldLinkTable().clear();
        for (const auto& [key, name] : std::vector<std::pair<int32_t, const char*>>{
                 {10, "Order"}, {15, "Invoice"}, {20, "Line"}, {30, "Phone"}, {40, "Digits"}})
            AppendFieldNameEntry(key, 0, 4, name);
        d.title_ = tree_kind::Expression;
        FieldTreeSyntheticId() = 1000;
        insert(0, 10, 0, 0);
        insert(0, 15, 0, 0);
        insert(10, 20, 1, 0);
        insert(15, 20, 2, 0);
        insert(20, 30, 3, 3);
        insert(30, 40, 4, 0);
        d.RebuildTreeRows();
    }
    void TearDown() override {
        FreeFieldNameList();
        FieldLinkTable().clear();
    }
    int32_t insert(int32_t parent, int32_t child, int32_t link, int32_t count) {
        FieldTreeLinkValue() = link;
        const int32_t answer = InsertFieldLink(d, parent, child, 0, count);
        FieldLinkTable().push_back({parent, child, 1, link});
        return answer;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const TreeRow& r : d.rows) {
            std::string text = r.baseId ? d.NodeText(r.baseId) : r.groupId ? d.NodeText(r.groupId) + " []" : d.NodeText(r.id);
            if (r.occurrence) text += "[" + std::to_string(r.occurrence - 1) + "]";
            out.push_back(std::string(static_cast<size_t>(r.level - 1) * 2, ' ') + text);
        }
        return out;
    }
    CTreeDisplay d;
};

TEST_F(FieldInsertion, ARepeatedMemberIsAGroupWithItsCopiesUnderEveryPlaceOfItsStructure) {
    const std::vector<std::string> underOne = {"  Line", "    Phone []", "      Phone[0]", "        Digits", "      Phone[1]",
                                               "        Digits", "      Phone[2]", "        Digits"};
    std::vector<std::string> expected{"Order"};
    expected.insert(expected.end(), underOne.begin(), underOne.end());
    expected.push_back("Invoice");
    expected.insert(expected.end(), underOne.begin(), underOne.end());
    EXPECT_EQ(lines(), expected);
    // The group stands for Phone; the copies carry Phone as their base and synthetic ids.
    const TreeRow& group = d.rows[2];
    EXPECT_EQ(group.groupId, 30);
    EXPECT_GE(group.id, 1000);
    for (int row : {3, 5, 7}) {
        EXPECT_EQ(d.rows[static_cast<size_t>(row)].baseId, 30);
        EXPECT_EQ(d.rows[static_cast<size_t>(row)].linkValue, 3);
    }
    // A link the table already holds is skipped; a cycle is refused with its text.
    const size_t nodes = d.nodes.size();
    FieldTreeLinkValue() = 1;
    EXPECT_EQ(InsertFieldLink(d, 10, 20, 0, 0), 0);
    EXPECT_EQ(d.CountChildren(10), 1);
    FieldTreeLinkValue() = 9;
    EXPECT_EQ(InsertFieldLink(d, 20, 10, 0, 0), 1);
    EXPECT_EQ(d.message, "Error ! Order cannot be a field in Line");
    EXPECT_EQ(d.CountChildren(20), 1);
    EXPECT_EQ(d.nodes.size(), nodes);
}

TEST_F(FieldInsertion, RowPathsRunFromTheRootAndLeaveTheGroupOut) {
    // Invoice > Line > Phone[1] > Digits, and the group itself chosen.
    const int32_t digitsOfSecondCopy = 15, group = 11;
    ASSERT_EQ(lines()[static_cast<size_t>(digitsOfSecondCopy)], "        Digits");
    EXPECT_EQ(PathOfRow(d, digitsOfSecondCopy, false).records, (std::vector<int32_t>{15, -1, 20, -1, 30, 1, 40, -1}));
    EXPECT_EQ(PathOfRow(d, digitsOfSecondCopy, false).names, (std::vector<std::string>{"Invoice", "Line", "Phone[1]", "Digits"}));
    EXPECT_EQ(PathOfRow(d, digitsOfSecondCopy, true).records, (std::vector<int32_t>{15, -1, 0, 20, -1, 2, 30, 1, 3, 40, -1, 4}));
    EXPECT_EQ(PathOfRow(d, group, true).records, (std::vector<int32_t>{15, -1, 0, 20, -1, 2, 30, -1, 3}));
    EXPECT_EQ(PathOfRow(d, group, true).names, (std::vector<std::string>{"Invoice", "Line", "Phone"}));
    EXPECT_EQ(PathOfRow(d, 0, false).records, (std::vector<int32_t>{10, -1}));
    // Copies made from a field that already had its members take them as a copied child list: their
    // rows still lead up through the copy.
    CTreeDisplay copied;
    copied.title_ = tree_kind::Expression;
    FieldTreeSyntheticId() = 2000;
    FieldLinkTable().clear();
    FieldTreeLinkValue() = 0;
    InsertFieldLink(copied, 0, 30, 0, 0);
    FieldTreeLinkValue() = 4;
    InsertFieldLink(copied, 30, 40, 0, 0);
    FieldTreeLinkValue() = 0;
    InsertFieldLink(copied, 0, 20, 0, 0);
    FieldTreeLinkValue() = 3;
    InsertFieldLink(copied, 20, 30, 0, 2);
    copied.RebuildTreeRows();
    // Phone, Digits, Line, Phone [], Phone[0], Digits, Phone[1], Digits
    ASSERT_EQ(copied.rows.size(), 8u);
    EXPECT_EQ(PathOfRow(copied, 7, false).records, (std::vector<int32_t>{20, -1, 30, 1, 40, -1}));
    // Past the rows, and an empty display: no path.
    EXPECT_TRUE(PathOfRow(d, static_cast<int32_t>(d.rows.size()), false).records.empty());
    CTreeDisplay empty;
    EXPECT_TRUE(PathOfRow(empty, 0, true).records.empty());
    // Without memory for one of the two blocks there is no path, and the other block is not kept.
    for (int failing : {1, 2}) {
        const size_t live = GlobalLiveCount();
        FailNextGlobalAllocationsForTests(failing);
        EXPECT_TRUE(d.BuildRowPathWithLinks(digitsOfSecondCopy).empty()) << failing;
        FailNextGlobalAllocationsForTests(0);
        EXPECT_EQ(GlobalLiveCount(), live) << failing;
    }
}

TEST_F(FieldInsertion, ApplyMemberPositionMovesAMemberAndPassesTheOrderToTheCopies) {
    // Line gets a second member, Code (50, link 5), stored before Phone's group.
    AppendFieldNameEntry(50, 0, 0, "Code");
    insert(20, 50, 5, 0);
    auto childIds = [this](int32_t node) {
        std::vector<int32_t> ids;
        for (const auto& l : d.nodes[static_cast<size_t>(node)].children) {
            const auto& c = d.nodes[static_cast<size_t>(l.node)];
            ids.push_back(c.groupId ? c.groupId : c.id);
        }
        return ids;
    };
    const int32_t line = d.FindTreeNode(20);
    EXPECT_EQ(childIds(line), (std::vector<int32_t>{30, 50}));
    d.ApplyMemberPosition(50, 20, 1, 5);
    EXPECT_EQ(childIds(line), (std::vector<int32_t>{50, 30}));
    // Position beyond the children, an unknown parent: nothing moves.
    d.ApplyMemberPosition(30, 20, 3, 3);
    d.ApplyMemberPosition(30, 77, 1, 3);
    EXPECT_EQ(childIds(line), (std::vector<int32_t>{50, 30}));
    // Phone is repeated: its first copy follows the group node, the later copies take its order.
    AppendFieldNameEntry(60, 0, 0, "Area");
    insert(30, 60, 6, 0);
    std::vector<int32_t> copies;
    for (size_t i = 0; i < d.nodes.size(); ++i)
        if (d.nodes[i].baseId == 30) copies.push_back(static_cast<int32_t>(i));
    ASSERT_EQ(copies.size(), 3u);
    ASSERT_EQ(childIds(copies[0]), (std::vector<int32_t>{40, 60}));
    d.ApplyMemberPosition(60, 30, 1, 6);
    for (int32_t copy : copies) EXPECT_EQ(childIds(copy), (std::vector<int32_t>{60, 40})) << copy;
}

TEST(TreeDisplayModel, ShowTreeLevels_CollapsesBelowTheLevel) {
    CTreeDisplay d;
    for (auto [p, c] : {std::pair{1, 2}, {2, 3}, {3, 4}, {1, 5}, {6, 7}}) d.LinkTreeNodes(p, c, 0);
    const struct {
        int32_t levels;
        std::vector<int32_t> rows;
    } cases[] = {{1, {1, 6}}, {2, {1, 2, 5, 6, 7}}, {3, {1, 2, 3, 5, 6, 7}}, {-1, {1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        d.ShowTreeLevels(c.levels);
        EXPECT_EQ(RowIds(d), c.rows);
    }
}

TEST(TreeDisplayModel, GetRowParentPair_PacksTheRowAndItsParent) {
    CTreeDisplay d;
    EXPECT_EQ(d.GetRowParentPair(0, nullptr), 0) << "an empty display";
    for (auto [p, c] : {std::pair{3, 4}, {3, 5}, {5, 6}}) d.LinkTreeNodes(p, c, 0);
    d.RebuildTreeRows();
    ASSERT_EQ(RowIds(d), (std::vector<int32_t>{3, 4, 5, 6}));
    int32_t position = -1;
    EXPECT_EQ(d.GetRowParentPair(0, &position), 3 << 16);
    EXPECT_EQ(d.GetRowParentPair(2, &position), (5 << 16) | 3);
    EXPECT_EQ(position, 1) << "the second shown child";
    EXPECT_EQ(d.GetRowParentPair(4, nullptr), (32000 << 16) | 32000);
    EXPECT_EQ(d.GetRowParentPair(40, nullptr), (32000 << 16) | 32000);
}

TEST(TreeDisplayModel, IdsAbove32767KeepTheirValue) {
    CTreeDisplay d;
    d.title_ = tree_kind::Validate;
    ASSERT_EQ(d.LinkTreeNodes(40000, 70000, 0), 2);
    d.RebuildTreeRows();
    EXPECT_EQ(d.rootIds, std::vector<int32_t>{40000});
    EXPECT_EQ(d.IsTreeRoot(40000), 1);
    EXPECT_EQ(d.IsTreeRoot(40000 - 65536), 0);
    EXPECT_EQ(RowIds(d), (std::vector<int32_t>{40000, 70000}));
    EXPECT_EQ(d.FindTreeNode(70000), 1);
    FixedGeometry(d);
    d.orientation = 0;
    // The child's box: level 2, centred under the root's band.
    EXPECT_EQ(d.HitTestHorizontal(10, 54 + 54 + 10), 70000);
    EXPECT_EQ(d.HitTestHorizontal(10, 10), 40000);
}

// One root with eight children, each with one child: nine connectors in paint order.
class ConnectorDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        FixedGeometry(d_);
        d_.title_ = tree_kind::Validate;
        d_.orientation = 0;
        for (int32_t c = 2; c <= 9; ++c) {
            d_.LinkTreeNodes(1, c, 0);
            d_.LinkTreeNodes(c, 100 + c, 0);
        }
        d_.RebuildTreeRows();
        dc_ = CreateCompatibleDC(0);
        canvas_ = CreateCompatibleBitmap(dc_, 800, 400);
        SelectObject(dc_, canvas_);
    }
    void TearDown() override {
        DeleteDC(dc_);
        DeleteObject(canvas_);
    }
    // The first polyline of each connector: from the parent down to the elbow and across.
    std::vector<DrawCall> connectors(int32_t printing) {
        StartDrawingLog(dc_);
        d_.PaintHorizontalTree(0, dc_, 0, 0, printing);
        std::vector<DrawCall> out;
        for (const DrawCall& c : StopDrawingLog(dc_))
            if (c.name == "Polyline" && c.args.size() == 8 && c.penWidth == 2 && c.penColor != RGB(192, 192, 192))
                out.push_back(c);
        return out;
    }
    CTreeDisplay d_;
    HDC dc_ = 0;
    HBITMAP canvas_ = 0;
};

TEST_F(ConnectorDrawing, ElbowsStaggerAndColoursCycle) {
    const std::vector<DrawCall> lines = connectors(1);
    ASSERT_EQ(lines.size(), 9u);
    std::vector<int> elbows;
    std::vector<COLORREF> colours;
    for (const DrawCall& c : lines) {
        elbows.push_back(c.args[3] - c.args[1] + 2);  // the drop is the elbow less the pen width
        colours.push_back(c.penColor);
    }
    EXPECT_EQ(elbows, (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 5, 10}));
    const COLORREF red = RGB(255, 0, 0), magenta = RGB(255, 0, 255), black = 0, darkRed = RGB(128, 0, 0),
                   blue = RGB(0, 0, 255);
    EXPECT_EQ(colours, (std::vector<COLORREF>{red, magenta, black, darkRed, blue, red, magenta, black, darkRed}));
}

TEST_F(ConnectorDrawing, OnScreenEachConnectorGetsAMaskedGreyShadow) {
    StartDrawingLog(dc_);
    d_.PaintHorizontalTree(0, dc_, 0, 0, 0);
    const std::vector<DrawCall> log = StopDrawingLog(dc_);
    const auto grey = std::count_if(log.begin(), log.end(), [](const DrawCall& c) {
        return c.name == "Polyline" && c.args.size() == 8 && c.penWidth == 2 && c.penColor == RGB(192, 192, 192);
    });
    EXPECT_EQ(grey, 9);
    EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
    EXPECT_EQ(connectors(1).size(), 9u);
}

TEST(TreeDisplayDrawing, CountTreePages_RoundsUpAcross) {
    CTreeDisplay d;
    d.rowHeight = 100;
    for (int32_t levels : {10, 4}) {
        SCOPED_TRACE(levels);
        d.DestroyTreeDisplay();
        for (int32_t i = 1; i < levels; ++i) d.LinkTreeNodes(i, i + 1, 0);
        d.RebuildTreeRows();
        ASSERT_EQ(d.MeasureVerticalTree() & 0xFFFF, levels * 100);
        EXPECT_EQ(d.CountTreePages(400, 5000) & 0xFFFF, levels == 10 ? 3 : 1);
    }
}

TEST(TreeDisplayDrawing, ZoomStepsStopAtTheirLimitsAndInTheOtherOrientation) {
    CTreeDisplay d;
    FixedGeometry(d);
    d.orientation = 0;
    d.boxWidth = d.boxHeight = 58;
    EXPECT_EQ(d.ZoomBoxesOut(), 0);
    EXPECT_EQ(d.ZoomFontIn(), 0);
    EXPECT_EQ(d.ZoomBoxesIn(), 1);
    EXPECT_EQ(d.boxHeight, 62);
    d.orientation = 1;
    EXPECT_EQ(d.ZoomBoxesIn(), 0);
    EXPECT_EQ(d.EnlargeFontForPrint(), 20) << "the font grows until the height reaches 40";
    EXPECT_EQ(d.RestoreFontAfterPrint(), 8);
    EXPECT_EQ(d.rowHeight, 16);
}

// Displays in a window of their own, with organisation units and processes.
class TreeDisplayWindows : public OrganisationFixture {
protected:
    static LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == tree_msg::NodeText) {
            std::snprintf(reinterpret_cast<char*>(lParam), 40, "N%d", static_cast<int>(wParam));
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        WNDCLASSA c{};
        c.lpfnWndProc = OwnerProc;
        c.lpszClassName = "TreeOwner";
        RegisterClassA(&c);
        owner_ = CreateWindowExA(0, "TreeOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        SetTreeProcessOpener(nullptr);
        SetTreePrintEngine(nullptr);
        OrganisationFixture::TearDown();
    }
    void addUnit(int32_t key, const char* name) {
        namespace unit = records::org_unit_table;
        records::RecordBuffer r(unit::size);
        r.set(unit::key, key);
        r.set(unit::name, name);
        ASSERT_EQ(addOrgRecord(2, r.bytes()), 0);
    }
    // Clicks the vertical tree's row.
    void clickRow(CTreeDisplay& d, int32_t row) {
        const int32_t level = d.rows[static_cast<size_t>(row)].level;
        const int32_t x = (level - 1) * d.indent + 4 * level + 2, y = (row - d.scrollV) * d.rowHeight + 2;
        SendMessageA(d.tree, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void toolBarClick(CTreeDisplay& d, int32_t left) {
        SendMessageA(d.toolBar, WM_LBUTTONDOWN, 0, MAKELPARAM(left + 5, 6));
        SendMessageA(d.toolBar, WM_LBUTTONUP, 0, MAKELPARAM(left + 5, 6));
    }
    HWND owner_ = 0;
};

TEST_F(TreeDisplayWindows, OrgChart_ThirdLinkClosingACycleIsReported) {
    addUnit(1, "Head Office");
    addUnit(2, "Sales");
    addUnit(3, "Export");
    const auto links = Links({{1, 2}, {2, 3}, {3, 1}});
    HWND frame = BuildOrgChartTree(owner_, links.data(), 3);
    ASSERT_NE(frame, 0u);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::OrgChart);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RowIds(*d), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(d->message, "Error ! Export cannot be parent of Head Office");
    EXPECT_STREQ(OrgChartErrorText(), "Error ! Export cannot be parent of Head Office");
    char text[40] = {};
    GetWindowTextA(owner_, text, sizeof text);
    EXPECT_STREQ(text, "Organization chart");
    for (HWND w : {d->tree, d->toolBar, d->stateBar}) {
        char cls[60] = {};
        GetClassNameA(w, cls, sizeof cls);
        EXPECT_EQ(std::string(cls).substr(0, 18), "Organization chart");
    }
    GetWindowTextA(d->stateBar, text, sizeof text);
    EXPECT_STREQ(text, "StateBar Display");

    // A second chart in the same window replaces the first.
    const auto fine = Links({{1, 2}});
    BuildOrgChartTree(owner_, fine.data(), 1);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_STREQ(OrgChartErrorText(), "");
}

TEST(TreeLinkChecks, CanLinkOrgUnitsAndAddTreeLink) {
    const auto links = Links({{1, 2}, {2, 3}, {1, 4}});
    EXPECT_EQ(CanLinkOrgUnits(links.data(), 3, 3, 1), 0);
    EXPECT_NE(CanLinkOrgUnits(links.data(), 3, 4, 3), 0) << "separate branches";
    EXPECT_NE(CanLinkOrgUnits(links.data(), 3, 4, 9), 0) << "a new unit";
    const auto cyclic = Links({{1, 2}, {2, 1}, {5, 6}});
    EXPECT_EQ(CanLinkOrgUnits(cyclic.data(), 3, 5, 7), 0) << "stored links holding a cycle refuse every pair";
    EXPECT_EQ(CanLinkOrgUnits(cyclic.data(), 3, 8, 9), 0);

    CreateLinkCheckTree();
    EXPECT_EQ(AddTreeLink(11, 11), 0);
    EXPECT_EQ(AddTreeLink(11, 12), 1);
    EXPECT_EQ(AddTreeLink(12, 11), 0);
    RemoveTreeLink(11, 12, -1);
    EXPECT_EQ(AddTreeLink(12, 11), 1) << "removing the link allows the other way round";
    DestroyLinkCheckTree();
    EXPECT_EQ(LinkCheckTree(), nullptr);
}

TEST_F(TreeDisplayWindows, ProcessTree_LevelButtonsStayPushed) {
    const auto links = Links({{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    BuildProcessTree(owner_, links.data(), 4);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::ProcessTree);
    ASSERT_NE(d, nullptr);
    HWND three = d->levelButtons[2], all = d->levelButtons[7];
    char label[20] = {};
    GetWindowTextA(all, label, sizeof label);
    EXPECT_STREQ(label, "All Levels");
    SendMessageA(d->toolBar, WM_COMMAND, 3, static_cast<LPARAM>(three));
    EXPECT_EQ(RowIds(*d), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(SendMessageA(three, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageA(d->toolBar, WM_COMMAND, 8, static_cast<LPARAM>(all));
    EXPECT_EQ(RowIds(*d), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(SendMessageA(three, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_TRUE(SendMessageA(all, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(TreeDisplayWindows, BothTrees_ZoomFromTheirToolBarInEitherOrientation) {
    addUnit(1, "Head Office");
    addUnit(2, "Sales");
    const auto links = Links({{1, 2}});
    for (const char* kind : {tree_kind::OrgChart, tree_kind::ProcessTree}) {
        SCOPED_TRACE(kind);
        if (kind == tree_kind::OrgChart) BuildOrgChartTree(owner_, links.data(), 1);
        else BuildProcessTree(owner_, links.data(), 1);
        CTreeDisplay* d = CurrentTreeDisplay(kind);
        ASSERT_NE(d, nullptr);
        HWND in = d->zoomButtons[0], out = d->zoomButtons[1];
        ASSERT_TRUE(in && out) << "the tool bar has the zoom buttons";
        char label[4] = {};
        GetWindowTextA(in, label, sizeof label);
        EXPECT_STREQ(label, "+");
        GetWindowTextA(out, label, sizeof label);
        EXPECT_STREQ(label, "-");
        // Down (orientation 1): the font steps; across (0): the boxes.
        d->orientation = 1;
        const int32_t font = d->charWidth, box = d->boxWidth;
        SendMessageA(in, BM_CLICK, 0, 0);
        EXPECT_EQ(d->charWidth, font + 1);
        EXPECT_EQ(d->rowHeight, 2 * (font + 1));
        EXPECT_EQ(d->boxWidth, box);
        SendMessageA(out, BM_CLICK, 0, 0);
        EXPECT_EQ(d->charWidth, font);
        d->orientation = 0;
        SendMessageA(in, BM_CLICK, 0, 0);
        EXPECT_EQ(d->boxWidth, box + 4);
        EXPECT_EQ(d->boxHeight, box + 4);
        EXPECT_EQ(d->charWidth, font);
        // Boxes shrink down to 58 wide only.
        d->boxWidth = d->boxHeight = 70;
        SendMessageA(out, BM_CLICK, 0, 0);
        EXPECT_EQ(d->boxWidth, 66);
        EXPECT_EQ(d->boxHeight, 66);
    }
}

TEST_F(TreeDisplayWindows, ProcessTree_ThePrintedPadlockIsALineOfTextHigh) {
    std::vector<uint8_t> links = Links({{1, 2}});
    links[8] = 1;  // process 2 is locked
    BuildProcessTree(owner_, links.data(), 1);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::ProcessTree);
    ASSERT_NE(d, nullptr);
    // The padlock's StretchBlt: width and height.
    const auto padlock = [&](int32_t orientation, int32_t printing) {
        d->orientation = orientation;
        HDC dc = GetDC(d->tree);
        StartDrawingLog(dc);
        if (orientation == 1) d->PaintVerticalTree(d->tree, dc, 0, 0, printing);
        else d->PaintHorizontalTree(d->tree, dc, 0, 0, printing);
        std::pair<int, int> size{0, 0};
        for (const DrawCall& c : StopDrawingLog(dc))
            if (c.name == "StretchBlt" && c.args.size() >= 4) size = {c.args[2], c.args[3]};
        ReleaseDC(d->tree, dc);
        return size;
    };
    for (int32_t orientation : {1, 0}) {
        SCOPED_TRACE(orientation);
        EXPECT_EQ(padlock(orientation, 0), std::make_pair(10, 11)) << "on the screen";
        const int32_t width = d->charWidth;
        d->EnlargeFontForPrint();
        // Printing enlarges the text of the tree drawn down; across it keeps the screen's.
        const int32_t line = std::max(11, static_cast<int32_t>(0.75 * d->charHeight));
        if (orientation == 1) { EXPECT_GT(line, 20); }
        EXPECT_EQ(padlock(orientation, 1), std::make_pair(line * 10 / 11, line)) << "printed";
        while (d->charWidth > width && d->ZoomFontOut()) {
        }
    }
}

TEST_F(TreeDisplayWindows, ProcessTree_LaunchWithoutSelectionKeepsTheWindow) {
    static std::vector<int32_t> opened;
    opened.clear();
    SetTreeProcessOpener([](HGLOBAL ids, int32_t count) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(ids));
        for (int32_t i = 0; i < count; ++i) opened.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(ids);
    });
    const auto links = Links({{1, 2}, {1, 3}});
    BuildProcessTree(owner_, links.data(), 2);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::ProcessTree);
    ASSERT_NE(d, nullptr);
    toolBarClick(*d, 10);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No selected processes to open");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
    EXPECT_TRUE(IsWindow(owner_));
    EXPECT_TRUE(opened.empty());

    clickRow(*d, 2);
    SendMessageA(d->toolBar, WM_LBUTTONDOWN, 0, MAKELPARAM(10 + 5, 6));  // the display ends with its window
    EXPECT_EQ(opened, std::vector<int32_t>{3});
    EXPECT_FALSE(IsWindow(owner_)) << "the process tree window closes";
}

TEST_F(TreeDisplayWindows, ProcessTree_LockWritesEveryNodesMarkAndClearsTheSelection) {
    const int32_t a = newProcess("A"), b = newProcess("B"), c = newProcess("C");
    const auto links = Links({{a, b}, {a, c}});
    BuildProcessTree(owner_, links.data(), 2);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::ProcessTree);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(RowIds(*d), (std::vector<int32_t>{a, b, c}));
    clickRow(*d, 0);
    clickRow(*d, 2);
    HGLOBAL ids = 0;
    int32_t count = 0;
    d->ExportSelectedIds(&ids, &count);
    EXPECT_EQ(count, 2);
    GlobalFree(ids);

    SendMessageA(d->toolBar, WM_LBUTTONDOWN, 0, MAKELPARAM(64 + 5, 6));
    EXPECT_EQ(d->lockPressed, 1);
    auto lockState = [](int32_t id) {
        std::array<uint8_t, 734> record{};
        EXPECT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        return record[564];
    };
    EXPECT_EQ(lockState(a), 1);
    EXPECT_EQ(lockState(b), 0);
    EXPECT_EQ(lockState(c), 1);
    SendMessageA(d->toolBar, WM_LBUTTONUP, 0, MAKELPARAM(64 + 5, 6));
    d->ExportSelectedIds(&ids, &count);
    EXPECT_EQ(count, 0) << "nothing selected after the button is released";

    // Unlock of one process writes the marks again.
    clickRow(*d, 0);
    toolBarClick(*d, 87);
    EXPECT_EQ(lockState(a), 0);
    EXPECT_EQ(lockState(c), 1);
}

TEST_F(TreeDisplayWindows, InstructionSheet_WideIdsDrawnAndPrinted) {
    static std::vector<int32_t> modes;
    static std::vector<std::string> printedTexts;
    modes.clear();
    printedTexts.clear();
    SetTreePrintEngine([](int32_t mode, HWND, uint8_t* request) {
        modes.push_back(mode);
        if (mode == 4) return std::array<int32_t, 4>{400, 300, 400, 300};
        const auto* painter = static_cast<const PrintContentsPainter*>(ResolveAddressToken(bytes::load_u32(request, 26)));
        HDC dc = CreateCompatibleDC(0);
        HBITMAP page = CreateCompatibleBitmap(dc, 400, 300);
        SelectObject(dc, page);
        StartDrawingLog(dc);
        painter->paint(painter->context, dc, 1, 0);
        for (const DrawCall& c : StopDrawingLog(dc))
            if (!c.text.empty()) printedTexts.push_back(c.text);
        DeleteDC(dc);
        DeleteObject(page);
        return std::array<int32_t, 4>{400, 300, 400, 300};
    });
    const auto links = Links({{40000, 70000}});
    BuildInstructionSheetTree(owner_, links.data(), 1);
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::InstructionSheet);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RowIds(*d), (std::vector<int32_t>{40000, 70000}));

    // Drawn across: each box's text comes from the owner.
    d->orientation = 0;
    HDC dc = GetDC(d->tree);
    StartDrawingLog(dc);
    d->PaintHorizontalTree(d->tree, dc, 0, 0, 0);
    std::vector<std::string> drawn;
    for (const DrawCall& c : StopDrawingLog(dc))
        if (c.name == "DrawText") drawn.push_back(c.text);
    ReleaseDC(d->tree, dc);
    EXPECT_EQ(drawn, (std::vector<std::string>{"N40000", "N70000"}));

    // Printed: only the three printable kinds are, so an org chart of the same ids is previewed.
    EXPECT_EQ(PrintTreeDisplayOfWindow(owner_, 1), 0) << "an instruction sheet is not printed";
    DestroyWindow(owner_);
    owner_ = CreateWindowExA(0, "TreeOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, 0, 0, 0, nullptr);
    addUnit(40000, "Top");
    addUnit(70000, "Wide");
    BuildOrgChartTree(owner_, links.data(), 1);
    CTreeDisplay* chart = CurrentTreeDisplay(tree_kind::OrgChart);
    ASSERT_NE(chart, nullptr);
    const int32_t width = chart->charWidth;
    EXPECT_EQ(PrintTreeDisplayOfWindow(owner_, 1), width) << "the font is restored afterwards";
    EXPECT_EQ(modes, (std::vector<int32_t>{4, 1, 4}));
    EXPECT_EQ(printedTexts, (std::vector<std::string>{"Top", "Wide"}));
}
