// One display class for every hierarchy of the program (organisation chart, process tree,
// instruction sheet, field and structure trees): the node store with parent and child lists, the
// loop check, the roots, the display rows, the drawing across ("horizontal") and down ("vertical"),
// and the frame, tree, tool-bar and state-bar windows. Ids are 32-bit and every list grows. The
// node, link, row and layout records are members of the class (other libraries have a TreeNode).
#pragma once

#include "platform/win32/types.h"
#include "shared/choicepath/choice_path_blocks.h"

#include <cstdint>
#include <string>
#include <vector>

// The titles that tell the displays apart.
namespace tree_kind {
inline constexpr char OrgChart[] = "Organization chart";
inline constexpr char ProcessTree[] = "Process tree";
inline constexpr char InstructionSheet[] = "Instruction Sheet Heirarcy";
inline constexpr char DataFields[] = "Data Fields";
inline constexpr char Expression[] = "Expression";
inline constexpr char StructureFields[] = "Structure Fields";
inline constexpr char Validate[] = "Validate";
}  // namespace tree_kind

// Messages of the tree windows.
namespace tree_msg {
constexpr UINT ToolBarHint = 1235;
constexpr UINT Relayout = 1335;
constexpr UINT ShowLevels = 1336;
constexpr UINT DragOver = 1258, DragLeft = 1259;
constexpr UINT ZoomBoxesIn = 1927, ZoomBoxesOut = 1928, ZoomFontIn = 1930, ZoomFontOut = 1931;
// To the owner.
constexpr UINT DoubleClick = 1135, RowPair = 1148, DropOnEmpty = 1149, Cleared = 1151, SelectionChanged = 1155;
constexpr UINT Closing = 1836, NodeText = 1837;
}  // namespace tree_msg

class CTreeDisplay {
public:
    // A link entry: the node index (never an id) and the link value.
    struct TreeLink {
        int32_t node = 0;
        int32_t value = 0;
    };

    struct TreeNode {
        int32_t id = 0;
        std::vector<TreeLink> parents;
        std::vector<TreeLink> children;  // in display order
        int32_t collapsed = 0;
        int32_t lock = 0;      // the attribute of the last link added under this node, sign-extended
        int32_t selected = 0;
        int32_t baseId = 0;    // a synthetic copy's real field
        int32_t groupId = 0;   // an occurrence group's field
        uint8_t value = 0;
        uint8_t marker = 0;    // '~' deleted
    };

    struct TreeRow {
        int32_t id = 0;
        int32_t node = 0;
        int32_t parentNode = 0;
        int32_t groupId = 0;
        int32_t occurrence = 0;  // 0 none, else the copy's number from 1
        int32_t baseId = 0;
        int32_t linkValue = 0;
        uint8_t level = 0;       // 1 for a root
    };

    // The levels below one root for the drawing across: slots (node id, shown child count) level after
    // level, and the number of slots of each level from level 2.
    struct RootLayout {
        std::vector<std::pair<int32_t, int32_t>> slots;
        std::vector<int32_t> widths;
    };

    static constexpr uint8_t kDeletedMarker = 126;
    static constexpr int kBitmapCount = 17;
    static constexpr int kHintCount = 8;
    static constexpr int kMessageRoom = 99;

    CTreeDisplay() { InitTreeDisplay(); }
    ~CTreeDisplay() = default;
    CTreeDisplay(const CTreeDisplay&) = delete;
    CTreeDisplay& operator=(const CTreeDisplay&) = delete;

    // ---- Model ----
    void InitTreeDisplay();
    // Frees the lists and, unless the title is "Validate", the bitmaps.
    void DestroyTreeDisplay();
    int32_t FindTreeNode(int32_t id) const;
    // 0 refused, 1 linked, 2 linked with both nodes created. No loop check.
    int32_t LinkTreeNodes(int32_t parentId, int32_t childId, uint8_t attribute);
    // 0 when the link would close a cycle or is invalid.
    int32_t CanLinkTreeNodes(int32_t parentId, int32_t childId);
    void UnlinkTreeNodes(int32_t position, int32_t parentId, int32_t childId);
    void CollectTreeRoots();
    void RebuildTreeRows();
    void BuildRootLayouts();
    void ShowTreeLevels(int32_t levels);

    int32_t CountChildren(int32_t id) const;
    int32_t CountParents(int32_t id) const;
    int32_t HasParentId(int32_t parentId, int32_t id) const;
    int32_t HasChildId(int32_t parentId, int32_t childId) const;
    int32_t HasChildIdTwice(int32_t parentId, int32_t childId) const;
    int32_t IsTreeRoot(int32_t id) const;
    int32_t GetRowValueByte(int32_t row) const;
    void SetNodeValue(int32_t id, uint8_t value);
    // The row's id in the high 16 bits and its parent row's id in the low 16 bits (the packing of
    // message 1148, which carries no more); `position` = its place among its shown siblings.
    int32_t GetRowParentPair(int32_t row, int32_t* position) const;
    // The parent row of a row, -1 when none; `position` as above.
    int32_t FindParentRow(int32_t row, int32_t* position) const;
    // 5-byte records {id int32, lock mark 8 bits} per node; the caller frees it.
    HGLOBAL ExportLockStates() const;
    void ExportSelectedIds(HGLOBAL* block, int32_t* count) const;
    void SetLockOnSelected(int32_t value);
    void SetSelectionAll(int32_t value);

    int32_t MoveChildUp(int32_t parentId, int32_t position);
    int32_t MoveChildDown(int32_t parentId, int32_t position);
    void SwapChildToPosition(int32_t childId, int32_t parentId, int32_t place, int32_t linkValue);
    void MoveChildBefore(int32_t firstId, int32_t secondId, int32_t parentId);
    // Puts a member (and the run of its copies) at a 1-based place among the parent's children and
    // passes the order on to the parent's copies.
    void ApplyMemberPosition(int32_t childId, int32_t parentId, int32_t position, int32_t linkValue);
    void CopyChildList(int32_t node, int32_t count, const TreeLink* entries);
    int32_t FindChildByLink(int32_t parentId, int32_t childId, int32_t linkValue, int32_t* position) const;
    void SetLastChildLink(int32_t parentId, int32_t linkValue);
    int32_t ReplaceChildLink(int32_t parentNode, int32_t linkValue, int32_t newValue);

    // The path from the root down to a row as two new movable blocks: records of 8 bytes {id,
    // occurrence index} with 245-byte names, or with the links 12 bytes {id, occurrence index, link
    // value} with 45-byte names; empty for an empty display or when memory runs out.
    ChoicePathBlocks BuildRowPath(int32_t row) const;
    ChoicePathBlocks BuildRowPathWithLinks(int32_t row) const;

    // The node's text by title, trailing blanks removed; `text` unchanged for other titles.
    void GetTreeNodeText(int32_t id, std::string& text) const;
    std::string NodeText(int32_t id) const;

    void CreateRowMarks();
    void ClearRowMarks();
    int32_t IsRowMarked(int32_t y) const;

    void SetMessageText(const std::string& text);
    bool IsFieldTitle() const;
    bool HasTitle(const char* title) const { return title_ == title; }

    // ---- Drawing ----
    HFONT CreateTreeFont(int32_t width, int32_t height, bool bold) const;
    void PaintHorizontalTree(HWND window, HDC dc, int32_t firstColumn, int32_t firstLevel, int32_t printing);
    void PaintVerticalTree(HWND window, HDC dc, int32_t firstColumn, int32_t firstRow, int32_t printing);
    void DrawTreeNode(int32_t x, int32_t y, int32_t node, int32_t id, HDC dc, int32_t collapsed, int32_t childCount,
                      int32_t printing, int32_t parentNode);
    void DrawFolderShape(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t value, int32_t printing);
    void DrawCollapsedBox(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
    static void Draw3DPanel(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised, COLORREF face);
    static void StretchBitmapAt(HDC dc, HBITMAP bitmap, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawChildConnectors(HDC dc, int32_t count, int32_t parentX, int32_t parentBottom, int32_t firstChildX,
                             int32_t& elbow, int32_t printing);
    void DrawRowConnector(HDC dc, int32_t x, int32_t y, int32_t rowsBack, bool root);
    int32_t HitTestHorizontal(int32_t x, int32_t y);
    int32_t HitTestVertical(int32_t x, int32_t y, int32_t keep);
    int32_t ZoomBoxesIn();
    int32_t ZoomBoxesOut();
    int32_t ZoomFontIn();
    int32_t ZoomFontOut();
    // The sizes the zoom steps change, to carry a zoom over to a display built again.
    struct ZoomState {
        int32_t boxWidth = 0, boxHeight = 0, rowHeight = 0, indent = 0, charWidth = 0, charHeight = 0;
    };
    ZoomState Zoom() const { return {boxWidth, boxHeight, rowHeight, indent, charWidth, charHeight}; }
    void SetZoom(const ZoomState& z) {
        boxWidth = z.boxWidth;
        boxHeight = z.boxHeight;
        rowHeight = z.rowHeight;
        indent = z.indent;
        charWidth = z.charWidth;
        charHeight = z.charHeight;
    }
    int32_t MeasureHorizontalTree();
    int32_t MeasureVerticalTree();
    int32_t CountTreePages(int32_t pageWidth, int32_t pageHeight);
    int32_t EnlargeFontForPrint();
    // The drawn size of the lock mark's padlock: 10 x 11 on the screen, a line of text high printed.
    SIZE PadlockSize(int32_t printing) const;
    int32_t RestoreFontAfterPrint();
    void PrintTreePage(HDC dc, int32_t page, int32_t down);

    // ---- Windows ----
    HWND CreateTreeFrame(HWND owner);
    void CreateTreeView(HWND frame, HINSTANCE instance);
    void CreateTreeToolBar(HWND frame);
    void CreateTreeStateBar(HWND frame);
    int32_t ScrollToNode(int32_t id);
    void ScrollToSelection();
    void InvalidateTreeRow(int32_t row);
    void InvalidateSelectionRows(int32_t row);
    void InvalidateNodeRows(int32_t node);
    void RepaintTree();
    int32_t RowsThatFit() const;

    // ---- State (read by the windows, the builders and the tests) ----
    std::vector<TreeNode> nodes;
    std::vector<int32_t> descendants, ancestors;  // scratch lists of the loop check
    std::vector<RootLayout> layouts;
    std::vector<TreeRow> rows;
    std::vector<int32_t> rowMarks;  // 1-based absolute rows (field kinds)
    bool rowMarksMade = false;
    std::vector<int32_t> rootIds;
    std::vector<int32_t> bandWidths;
    std::string message;
    std::string title_;
    std::string hints[kHintCount];

    uint8_t dragOver = 0;
    int32_t selectedRow = -1, previousSelectedRow = -1;
    int32_t lockPressed = 0, unlockPressed = 0, selectPressed = 0, deselectPressed = 0;

    int32_t boxWidth = 0, boxHeight = 0, rowHeight = 0, indent = 0, charWidth = 0, charHeight = 0;
    int32_t orientation = 1;  // 0 across, 1 down
    int32_t penWidth = 2;
    int32_t contentWidth[2] = {0, 0}, contentHeight[2] = {0, 0};
    int32_t pagesDown = 0;
    int32_t scrollV = 0, scrollH = 0, rangeV = 4000, rangeH = 400;
    int32_t barHeight = 24;
    int32_t launchLeft = 10, bitmapTop = 3, bitmapWidth = 24, bitmapHeight = 18;
    int32_t lockLeft = 64, unlockLeft = 87, acrossLeft = 117, downLeft = 140, selectLeft = 170, deselectLeft = 193;
    int32_t savedCharWidth = 0, pageHeight = 0;
    int32_t colourCounter = 0;

    HINSTANCE instance = 0;
    HWND frame = 0, tree = 0, toolBar = 0, stateBar = 0;
    HWND levelButtons[8] = {};
    HWND zoomButtons[2] = {};  // "+" and "-" on the tool bars of the organisation chart and the process tree
    HBITMAP bitmaps[kBitmapCount] = {};

private:
    int32_t AppendNode(int32_t id);
    void AddLink(int32_t parentNode, int32_t childNode);
    void AppendRow(const TreeRow& row);
    void CollectDescendants(int32_t node);
    void CollectAncestors(int32_t node);
    ChoicePathBlocks BuildPathBlocks(int32_t row, bool withLinks) const;
};

// The bitmap names in load order; the drawing uses "padlock" (6) and "procpat" (16).
namespace tree_bitmap {
constexpr int Launch = 0, Quit = 1, Tree0 = 2, Tree1 = 3, Across = 4, Down = 5, Padlock = 6, Lock = 7, LockPressed = 8,
              Unlock = 9, UnlockPressed = 10, Select = 11, SelectPressed = 12, Deselect = 13, DeselectPressed = 14,
              FilePattern = 15, ProcedurePattern = 16;
extern const char* const kNames[CTreeDisplay::kBitmapCount];
}  // namespace tree_bitmap

// The kind of procedure tree open (0 data structures, 1 to 4 procedure trees); program-wide.
int32_t& TreeKind();
// The width of "W" plus 3 measured by the last node drawn (program-wide).
int32_t& TreeHitCharWidth();

// Draws the display's 17 bitmaps and the "drag" cursor into the module's resources (once per module).
void RegisterTreeDisplayResources(HINSTANCE instance);

// A new editable Structure Fields display (with its multiple-selection list) in a frame window in the
// owner; the frame. The display is CurrentTreeDisplay(tree_kind::StructureFields) until it ends with
// its frame.
HWND CreateStructureFieldsDisplay(HWND owner);
// A new Data Fields (chooser, first hint "Ok Entry") or Expression display in a frame window in the
// owner, without tool bar and state bar; the frame. Recorded as CurrentTreeDisplay of its title.
HWND CreateDataFieldsDisplay(HWND owner);
HWND CreateExpressionDisplay(HWND owner);
// Inserts a member link into a Data Fields or Expression display, where a structure met at several
// places carries its members at each: a member occurring `count` times (nonzero) becomes an
// occurrence-group node with `count` copies. The link value is FieldTreeLinkValue(). A link already in
// the FieldLinkTable is skipped. 0 done, 1 refused as a cycle (message text set).
int32_t InsertFieldLink(CTreeDisplay& display, int32_t parent, int32_t child, int32_t collapsed, int32_t count);
int32_t InsertFieldNode(CTreeDisplay& display, int32_t parent, int32_t child, int32_t collapsed, int32_t count);

// The recorded display of a windowed kind (null when none); the link-check display (null when none).
CTreeDisplay* FindTreeDisplayByTitle(const char* title);
CTreeDisplay* CurrentTreeDisplay(const char* title);
CTreeDisplay* LinkCheckTree();
