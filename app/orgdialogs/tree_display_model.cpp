// The tree display's model: nodes with parent and child lists, the loop check, the roots, the
// display rows with their copy numbers, the level filter and the child-order operations.
#include "app/orgdialogs/tree_display.h"
#include "app/orgdialogs/field_name_list.h"

#include "app/documents/record_getters.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// The order matters: InitTreeDisplay copies entry i to hints[i] and gives only the last entry a
// different width, so an entry added at the end changes which hint is the narrower one.
const char* const kHintTexts[CTreeDisplay::kHintCount] = {
    "Open selected processes", "Exit", "Lock selected processes", "Unlock selected processes",
    "Display horizontal tree", "Display vertical tree", "Select all processes", "Deselect all processes"};

// Pads with spaces on the right and does not cut, so a text already longer than width comes back
// whole. "Exit" with width 39 gains 35 spaces.
std::string PaddedHint(const char* text, size_t width) {
    std::string s(text);
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// Rows in the 1148 protocol carry 16 bits of an id.
constexpr int32_t kPastLastRowPair = (32000 << 16) | 32000;

}  // namespace

const char* const tree_bitmap::kNames[CTreeDisplay::kBitmapCount] = {
    "Launch", "Quit",   "tree0",  "tree1",  "tree02", "tree12",  "padlock", "padlock1", "padlock2",
    "padun1", "padun2", "select1", "select2", "desel1", "desel2", "filepat", "procpat"};

// Hands out a reference to a function-local static, so a caller sets the kind by assigning to the
// call. The one value serves every display in the process; GetTreeNodeText reads it to choose
// where a field's type comes from.
int32_t& TreeKind() {
    static int32_t kind = 0;
    return kind;
}

// Shared in the same way as TreeKind: one static for all displays, written through the returned
// reference, and 0 until something sets it.
int32_t& TreeHitCharWidth() {
    static int32_t width = 0;
    return width;
}

// Empties the model and puts the view state at its starting values. It leaves title_, the window
// handles, the bitmaps and rowMarksMade alone, so those have to be handled elsewhere.
void CTreeDisplay::InitTreeDisplay() {
    nodes.clear();
    descendants.clear();
    ancestors.clear();
    layouts.clear();
    rows.clear();
    rowMarks.clear();
    rootIds.clear();
    bandWidths.clear();
    message.clear();
    for (int i = 0; i < kHintCount; ++i) hints[i] = PaddedHint(kHintTexts[i], i == kHintCount - 1 ? 34 : 39);
    dragOver = 0;
    orientation = 1;
    penWidth = 2;
    // Row numbers count from 0, so -1 stands for no selection.
    selectedRow = previousSelectedRow = -1;
    lockPressed = unlockPressed = selectPressed = deselectPressed = 0;
    // A provisional range; RebuildTreeRows replaces rangeV with the real row count.
    rangeV = 4000;
    rangeH = 400;
    scrollV = scrollH = 0;
    contentWidth[0] = contentWidth[1] = contentHeight[0] = contentHeight[1] = 0;
    barHeight = 24;
    launchLeft = 10;
    bitmapTop = 3;
    bitmapWidth = 24;
    // Depends on barHeight having been set just above: 24 - 6 gives 18, which with the top at 3
    // leaves 3 pixels free below the bitmap.
    bitmapHeight = barHeight - 6;
    lockLeft = 64;
    unlockLeft = 87;
    acrossLeft = 117;
    downLeft = 140;
    selectLeft = 170;
    deselectLeft = 193;
}

// Drops the model and, except under the Validate title, deletes the bitmaps held by this display.
// Under that title the handles are left both undeleted and unchanged.
void CTreeDisplay::DestroyTreeDisplay() {
    descendants.clear();
    ancestors.clear();
    layouts.clear();
    nodes.clear();
    rowMarks.clear();
    rowMarksMade = false;
    rows.clear();
    rootIds.clear();
    bandWidths.clear();
    if (title_ != tree_kind::Validate) {
        for (HBITMAP& b : bitmaps) {
            if (b) DeleteObject(b);
            // Zeroing the handle keeps a second call from deleting the same bitmap again.
            b = 0;
        }
    }
}

// Linear search that returns an index into nodes, not an id, or -1. Nodes carrying the deleted
// marker are skipped but keep their slot, because links store indexes: erasing or reordering nodes
// would make every stored link point at the wrong node. If an id occurs twice, the first live node
// wins.
int32_t CTreeDisplay::FindTreeNode(int32_t id) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id && nodes[i].marker != kDeletedMarker) return static_cast<int32_t>(i);
    return -1;
}

// Does not look for an existing node with this id; the caller does that first. The push_back may
// move the whole vector, so a reference or pointer into nodes must not be held across this call,
// while indexes stay valid.
int32_t CTreeDisplay::AppendNode(int32_t id) {
    TreeNode n;
    n.id = id;
    nodes.push_back(std::move(n));
    return static_cast<int32_t>(nodes.size() - 1);
}

// Records the link on both sides, with link value 0 until SetLastChildLink or ReplaceChildLink
// sets another. Neither side is checked for an equal link, so the same pair can be linked twice.
void CTreeDisplay::AddLink(int32_t parentNode, int32_t childNode) {
    nodes[static_cast<size_t>(parentNode)].children.push_back({childNode, 0});
    nodes[static_cast<size_t>(childNode)].parents.push_back({parentNode, 0});
}

// Adds the link and whichever end is not in the model yet. Returns 0 when nothing was done, 2 when
// both nodes had to be made, and 1 otherwise, even if only the lock changed. It does not test for
// loops, so ask CanLinkTreeNodes beforehand.
int32_t CTreeDisplay::LinkTreeNodes(int32_t parentId, int32_t childId, uint8_t attribute) {
    if (parentId < 0 || childId < 0 || (parentId == 0 && childId == 0)) return 0;
    // Parent id 0 means "no parent": the child becomes a node without links, which
    // CollectTreeRoots then reports as a root. An id that is already present is refused.
    if (parentId == 0) {
        if (FindTreeNode(childId) >= 0) return 0;
        AppendNode(childId);
        return 1;
    }
    // The byte is read as signed, so 0xFF is stored as -1.
    const int32_t lock = static_cast<int8_t>(attribute);
    int32_t parent = FindTreeNode(parentId);
    if (parent < 0) {
        parent = AppendNode(parentId);
        // The attribute belongs to the parent; a child made by this call keeps its default lock.
        nodes[static_cast<size_t>(parent)].lock = lock;
        if (childId == 0) return 1;
        int32_t child = FindTreeNode(childId);
        if (child >= 0) {
            AddLink(parent, child);
            return 1;
        }
        child = AppendNode(childId);
        AddLink(parent, child);
        return 2;
    }
    nodes[static_cast<size_t>(parent)].lock = lock;
    // Child id 0 means "no child": for a known parent the call only updates the lock.
    if (childId == 0) return 1;
    int32_t child = FindTreeNode(childId);
    if (child < 0) child = AppendNode(childId);
    AddLink(parent, child);
    return 1;
}

// Breadth first through the child lists from the node's children, each id once.
void CTreeDisplay::CollectDescendants(int32_t node) {
    // The result stays in the descendants member until the next call, so each call overwrites the
    // last answer. The start node is not put in at the outset and would appear only if a loop led
    // back to it.
    descendants.clear();
    std::vector<int32_t> queue;
    for (const TreeLink& l : nodes[static_cast<size_t>(node)].children) queue.push_back(l.node);
    for (size_t at = 0; at < queue.size(); ++at) {
        const TreeNode& n = nodes[static_cast<size_t>(queue[at])];
        // An id already collected is dropped before its children are queued, which is what ends
        // the walk when the links form a loop.
        if (std::find(descendants.begin(), descendants.end(), n.id) != descendants.end()) continue;
        descendants.push_back(n.id);
        for (const TreeLink& l : n.children) queue.push_back(l.node);
    }
}

// The same breadth-first walk as CollectDescendants, but upward through the parent lists and into
// the ancestors member. It leaves the list empty for a root. Child lists written by CopyChildList
// or ApplyMemberPosition add no parent entries, so this walk does not see those links.
void CTreeDisplay::CollectAncestors(int32_t node) {
    ancestors.clear();
    std::vector<int32_t> queue;
    for (const TreeLink& l : nodes[static_cast<size_t>(node)].parents) queue.push_back(l.node);
    for (size_t at = 0; at < queue.size(); ++at) {
        const TreeNode& n = nodes[static_cast<size_t>(queue[at])];
        if (std::find(ancestors.begin(), ancestors.end(), n.id) != ancestors.end()) continue;
        ancestors.push_back(n.id);
        for (const TreeLink& l : n.parents) queue.push_back(l.node);
    }
}

// Returns 1 if putting childId under parentId closes no loop. As a side effect a full check
// overwrites both descendants and ancestors; the early returns leave them as they were.
int32_t CTreeDisplay::CanLinkTreeNodes(int32_t parentId, int32_t childId) {
    if (parentId == childId || parentId < 0 || childId < 0) return 0;
    const int32_t parent = FindTreeNode(parentId), child = FindTreeNode(childId);
    // An end that is not in the model yet has no links, so it cannot complete a loop.
    if (parent < 0 || child < 0) return 1;
    for (const TreeLink& l : nodes[static_cast<size_t>(parent)].parents)
        if (nodes[static_cast<size_t>(l.node)].id == childId) return 0;
    // A longer loop needs some node that lies both below the child and above the parent. With A
    // over B over C, linking A under C compares {B, C} below A with {B, A} above C; B is in both,
    // so the link is refused. Neither set holds its own start node, which is why the direct case
    // is tested separately above.
    CollectDescendants(child);
    CollectAncestors(parent);
    std::unordered_set<int32_t> below(descendants.begin(), descendants.end());
    for (int32_t id : ancestors)
        if (below.count(id)) return 0;
    return 1;
}

// Removes one link between the two nodes from both sides and leaves the nodes themselves in place.
// Position -1 means the first entry for the child; another value is a zero-based place in the
// parent's child list. Unknown ids or a place outside the list change nothing.
void CTreeDisplay::UnlinkTreeNodes(int32_t position, int32_t parentId, int32_t childId) {
    const int32_t parent = FindTreeNode(parentId), child = FindTreeNode(childId);
    if (parent < 0 || child < 0) return;
    auto& kids = nodes[static_cast<size_t>(parent)].children;
    // This also rules out an empty list, so kids[0] below can be read.
    if (position != -1 && (position < 0 || position >= static_cast<int32_t>(kids.size()))) return;
    if (position == -1) {
        auto it = std::find_if(kids.begin(), kids.end(), [&](const TreeLink& l) { return l.node == child; });
        if (it != kids.end()) kids.erase(it);
    } else if (kids.size() > 1 || kids[0].node == child) {
        // With more than one child the entry is taken by its place alone, so the caller must pass
        // a position that belongs to childId.
        kids.erase(kids.begin() + position);
    }
    // Only one parent entry goes, to match the one child entry: a pair linked twice stays linked
    // once.
    auto& ups = nodes[static_cast<size_t>(child)].parents;
    auto up = std::find_if(ups.begin(), ups.end(), [&](const TreeLink& l) { return l.node == parent; });
    if (up != ups.end()) ups.erase(up);
}

// A root is a live node without parents, listed in node order. rootIds is a snapshot:
// BuildRootLayouts and IsTreeRoot read it, so it has to be collected again after links change.
void CTreeDisplay::CollectTreeRoots() {
    rootIds.clear();
    for (const TreeNode& n : nodes)
        if (n.parents.empty() && n.marker != kDeletedMarker) rootIds.push_back(n.id);
}

// Numbers a copy of a field (a row with a base id): consecutive copies under one parent count on.
void CTreeDisplay::AppendRow(const TreeRow& row) {
    // Occurrence 0 marks a row that is no copy; copies count from 1. Two neighbouring rows with
    // base id 7 at level 2 get 1 and 2. The number depends on the rows already appended, so rows
    // must arrive in display order.
    TreeRow r = row;
    r.occurrence = 0;
    if (r.baseId != 0) {
        r.occurrence = 1;
        if (!rows.empty()) {
            const TreeRow& before = rows.back();
            if (before.baseId == r.baseId) {
                // The same base id at another level is a nested copy, not the next one, so its
                // count starts again at 1.
                r.occurrence = before.level == r.level ? before.occurrence + 1 : 1;
            } else {
                // The previous copy may be separated from this one by its own opened members. The
                // search goes up past rows at this level or deeper and stops at the first
                // shallower row, since anything beyond that belongs to another parent.
                for (size_t i = rows.size() - 1; i >= 1; --i) {
                    const TreeRow& above = rows[i];
                    if (above.level < r.level) break;
                    if (above.baseId == r.baseId) {
                        if (above.level == r.level) r.occurrence = above.occurrence + 1;
                        break;
                    }
                }
            }
        }
    }
    rows.push_back(r);
}

// Turns the graph into display rows, depth first, with parents before their children. A node with
// two parents gets a row under each. Existing row numbers lose their meaning here, since rows is
// built from nothing.
void CTreeDisplay::RebuildTreeRows() {
    CollectTreeRoots();
    rows.clear();
    struct Frame {
        int32_t node;
        size_t next;
    };
    for (int32_t rootId : rootIds) {
        const int32_t root = FindTreeNode(rootId);
        if (root < 0) continue;
        const TreeNode& r = nodes[static_cast<size_t>(root)];
        TreeRow row;
        row.id = r.id;
        row.node = root;
        row.groupId = r.groupId;
        row.baseId = r.baseId;
        row.level = 1;
        AppendRow(row);
        // A collapsed root still has its own row; only what lies below it is left out.
        if (r.collapsed) continue;
        // One frame per level; a node already on the path is not entered again.
        std::vector<Frame> stack{{root, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            const TreeNode& parent = nodes[static_cast<size_t>(f.node)];
            if (f.next >= parent.children.size()) {
                stack.pop_back();
                continue;
            }
            // Takes a copy of the link and moves the frame on before anything is pushed; pushing
            // may reallocate the stack and leave f dangling.
            const TreeLink link = parent.children[f.next++];
            const TreeNode& child = nodes[static_cast<size_t>(link.node)];
            TreeRow c;
            c.id = child.id;
            c.node = link.node;
            c.parentNode = f.node;
            c.groupId = child.groupId;
            c.baseId = child.baseId;
            c.linkValue = link.value;
            // The stack holds one frame per open ancestor, so a root's child sees size 1 and gets
            // level 2. Level is a single byte, hence the cap at 255.
            c.level = static_cast<uint8_t>(std::min<size_t>(stack.size() + 1, 255));
            AppendRow(c);
            // A node that is already on the path still gets its row, but its children are not
            // walked again, so a loop in the links cannot run forever.
            const bool onPath = std::any_of(stack.begin(), stack.end(), [&](const Frame& s) { return s.node == link.node; });
            if (!child.collapsed && !child.children.empty() && !onPath) stack.push_back({link.node, 0});
        }
    }
    rangeV = static_cast<int32_t>(rows.size());
    if (tree && IsWindow(tree)) SetScrollRange(tree, SB_VERT, 0, rangeV, TRUE);
}

// Lists, for each id in rootIds, the nodes below it level by level: slots holds them in
// breadth-first order and widths says how many belong to each level. A root with children A and B,
// where A has two children, gives four slots and widths 2, 2. layouts and bandWidths run parallel
// to rootIds, so the roots must be collected first.
void CTreeDisplay::BuildRootLayouts() {
    layouts.clear();
    bandWidths.clear();
    for (int32_t rootId : rootIds) {
        RootLayout layout;
        const int32_t root = FindTreeNode(rootId);
        if (root >= 0 && !nodes[static_cast<size_t>(root)].collapsed) {
            std::vector<int32_t> pass;
            for (const TreeLink& l : nodes[static_cast<size_t>(root)].children) {
                const TreeNode& c = nodes[static_cast<size_t>(l.node)];
                // The second value is the number of children that show, so a collapsed node counts
                // as 0.
                layout.slots.push_back({c.id, c.collapsed ? 0 : static_cast<int32_t>(c.children.size())});
                pass.push_back(l.node);
            }
            if (!pass.empty()) layout.widths.push_back(static_cast<int32_t>(pass.size()));
            // A node met again deeper than the count of nodes would be a cycle: stop there.
            for (size_t level = 0; !pass.empty() && level <= nodes.size(); ++level) {
                std::vector<int32_t> next;
                for (int32_t n : pass) {
                    const TreeNode& node = nodes[static_cast<size_t>(n)];
                    if (node.collapsed) continue;
                    for (const TreeLink& l : node.children) {
                        const TreeNode& c = nodes[static_cast<size_t>(l.node)];
                        layout.slots.push_back({c.id, c.collapsed ? 0 : static_cast<int32_t>(c.children.size())});
                        next.push_back(l.node);
                    }
                }
                if (!next.empty()) layout.widths.push_back(static_cast<int32_t>(next.size()));
                pass = std::move(next);
            }
        }
        // The band is the widest level, and at least 1 so that a root that is collapsed or has no
        // children still takes up room.
        int32_t band = 1;
        for (int32_t w : layout.widths) band = std::max(band, w);
        bandWidths.push_back(band);
        layouts.push_back(std::move(layout));
    }
}

// Sets the collapse flags so that the given number of levels shows, then rebuilds the rows. -1
// opens everything and 1 leaves just the roots. The flags set earlier by hand are lost.
void CTreeDisplay::ShowTreeLevels(int32_t levels) {
    // Everything is opened first because BuildRootLayouts lists nothing below a collapsed node.
    for (TreeNode& n : nodes) n.collapsed = 0;
    if (levels == -1) {
        RebuildTreeRows();
        return;
    }
    if (levels == 1) {
        for (TreeNode& n : nodes)
            if (!n.children.empty()) n.collapsed = 1;
        InvalidateSelectionRows(selectedRow);
        RebuildTreeRows();
        ClearRowMarks();
        return;
    }
    CollectTreeRoots();
    BuildRootLayouts();
    // Roots stay open, so two levels already show before any slot is opened.
    for (TreeNode& n : nodes)
        if (!n.parents.empty()) n.collapsed = 1;
    for (size_t r = 0; r < layouts.size(); ++r) {
        const RootLayout& layout = layouts[r];
        size_t at = 0;
        // Opens the first levels - 2 layers under each root. For 3 that is the layer of the root's
        // children, whose own children then show as level 3; for 2 nothing more is opened. The
        // flag sits on the node, so a node opened here is open at every place it appears.
        for (size_t level = 0; level < layout.widths.size() && static_cast<int32_t>(level) < levels - 2; ++level) {
            for (int32_t i = 0; i < layout.widths[level] && at < layout.slots.size(); ++i, ++at) {
                const int32_t node = FindTreeNode(layout.slots[at].first);
                if (node >= 0) nodes[static_cast<size_t>(node)].collapsed = 0;
            }
        }
    }
    RebuildTreeRows();
}

// Counts links, so a child linked twice counts twice. An unknown id gives 0, the same as a node
// without children.
int32_t CTreeDisplay::CountChildren(int32_t id) const {
    const int32_t n = FindTreeNode(id);
    return n < 0 ? 0 : static_cast<int32_t>(nodes[static_cast<size_t>(n)].children.size());
}

// Counts recorded parent links only; a parent that holds the node through a copied child list is
// not included.
int32_t CTreeDisplay::CountParents(int32_t id) const {
    const int32_t n = FindTreeNode(id);
    return n < 0 ? 0 : static_cast<int32_t>(nodes[static_cast<size_t>(n)].parents.size());
}

// Looks in the node's parent list, whereas HasChildId looks in the parent's child list. The two
// can disagree where a child list was copied.
int32_t CTreeDisplay::HasParentId(int32_t parentId, int32_t id) const {
    const int32_t n = FindTreeNode(id);
    if (n < 0) return 0;
    for (const TreeLink& l : nodes[static_cast<size_t>(n)].parents)
        if (nodes[static_cast<size_t>(l.node)].id == parentId) return 1;
    return 0;
}

int32_t CTreeDisplay::HasChildId(int32_t parentId, int32_t childId) const {
    const int32_t n = FindTreeNode(parentId);
    if (n < 0) return 0;
    for (const TreeLink& l : nodes[static_cast<size_t>(n)].children)
        if (nodes[static_cast<size_t>(l.node)].id == childId) return 1;
    return 0;
}

// Tells whether the same child is linked at least twice under one parent, which AddLink permits.
int32_t CTreeDisplay::HasChildIdTwice(int32_t parentId, int32_t childId) const {
    const int32_t n = FindTreeNode(parentId);
    if (n < 0) return 0;
    int32_t seen = 0;
    for (const TreeLink& l : nodes[static_cast<size_t>(n)].children)
        if (nodes[static_cast<size_t>(l.node)].id == childId && ++seen == 2) return 1;
    return 0;
}

// Answers from the last collected rootIds, not from the current links.
int32_t CTreeDisplay::IsTreeRoot(int32_t id) const {
    return std::find(rootIds.begin(), rootIds.end(), id) != rootIds.end() ? 1 : 0;
}

// A row out of range gives 0, which a caller cannot tell from a stored value of 0.
int32_t CTreeDisplay::GetRowValueByte(int32_t row) const {
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return 0;
    return nodes[static_cast<size_t>(rows[static_cast<size_t>(row)].node)].value;
}

void CTreeDisplay::SetNodeValue(int32_t id, uint8_t value) {
    const int32_t n = FindTreeNode(id);
    if (n >= 0) nodes[static_cast<size_t>(n)].value = value;
}

// Walks up from the row to the nearest row one level higher that is its parent, and returns -1 for
// a root. position receives the number of rows at the same level passed on the way, which is the
// zero-based place among the siblings. In P, a, x (under a), b, the row b passes x uncounted,
// counts a, and finds P with position 1. The row must be in range.
int32_t CTreeDisplay::FindParentRow(int32_t row, int32_t* position) const {
    int32_t passed = 0;
    const TreeRow& r = rows[static_cast<size_t>(row)];
    for (int32_t p = row - 1; p >= 0; --p) {
        const TreeRow& above = rows[static_cast<size_t>(p)];
        // A copy's members are reached through a copied child list, which their parent lists do not
        // record: the node the row was reached from counts as its parent too.
        if (above.level + 1 == r.level && (above.node == r.parentNode || HasParentId(above.id, r.id))) {
            if (position) *position = passed;
            return p;
        }
        if (above.level == r.level) ++passed;
    }
    if (position) *position = passed;
    return -1;
}

// Packs the row's id into the high word and its parent's id into the low word: id 5 under id 3
// gives 0x00050003, and a root has low word 0. Larger ids keep only their low 16 bits. With no
// rows or a row out of range, position is left untouched.
int32_t CTreeDisplay::GetRowParentPair(int32_t row, int32_t* position) const {
    if (rows.empty()) return 0;
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return kPastLastRowPair;
    const int32_t parent = FindParentRow(row, position);
    // Shifting as unsigned lets the upper bits of a large id fall away without overflowing a
    // signed value.
    const uint32_t high = static_cast<uint32_t>(rows[static_cast<size_t>(row)].id) << 16;
    const uint32_t low = parent < 0 ? 0u : static_cast<uint32_t>(rows[static_cast<size_t>(parent)].id) & 0xFFFFu;
    return static_cast<int32_t>(high | low);
}

// Writes five bytes per node without padding: the four-byte id, then the lock as one byte, so a
// lock of -1 becomes 0xFF. Nodes with the deleted marker are included. The caller takes over the
// block, and gets 0 if the allocation fails.
HGLOBAL CTreeDisplay::ExportLockStates() const {
    // At least one byte is asked for, because a movable block of size 0 cannot be locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(1, nodes.size() * 5));
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) return block;
    for (size_t i = 0; i < nodes.size(); ++i) {
        bytes::store_i32(p, i * 5, nodes[i].id);
        bytes::store_u8(p, i * 5 + 4, static_cast<uint8_t>(nodes[i].lock));
    }
    GlobalUnlock(block);
    return block;
}

// Writes the selected ids as consecutive four-byte values in a block that the caller takes over.
// count is set before the allocation, so after a failure it can be above 0 while the block is 0;
// check the block as well.
void CTreeDisplay::ExportSelectedIds(HGLOBAL* block, int32_t* count) const {
    std::vector<int32_t> ids;
    for (const TreeNode& n : nodes)
        if (n.selected) ids.push_back(n.id);
    *count = static_cast<int32_t>(ids.size());
    *block = 0;
    if (ids.empty()) return;
    *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ids.size() * 4);
    auto* p = *block ? static_cast<uint8_t*>(GlobalLock(*block)) : nullptr;
    if (!p) return;
    for (size_t i = 0; i < ids.size(); ++i) bytes::store_i32(p, i * 4, ids[i]);
    GlobalUnlock(*block);
}

// Repaints once after the loop, and only if some lock really changed.
void CTreeDisplay::SetLockOnSelected(int32_t value) {
    bool changed = false;
    for (TreeNode& n : nodes)
        if (n.selected && n.lock != value) {
            n.lock = value;
            changed = true;
        }
    if (changed) RepaintTree();
}

void CTreeDisplay::SetSelectionAll(int32_t value) {
    bool changed = false;
    for (TreeNode& n : nodes)
        if (n.selected != value) {
            n.selected = value;
            changed = true;
        }
    if (changed) RepaintTree();
}

// Positions count from 0, so the first child cannot move up. The whole entry is swapped, so the
// link value travels with its child. The rows are not rebuilt here.
int32_t CTreeDisplay::MoveChildUp(int32_t parentId, int32_t position) {
    const int32_t n = FindTreeNode(parentId);
    if (n < 0) return 0;
    auto& kids = nodes[static_cast<size_t>(n)].children;
    if (position < 1 || position >= static_cast<int32_t>(kids.size())) return 0;
    std::swap(kids[static_cast<size_t>(position - 1)], kids[static_cast<size_t>(position)]);
    return 1;
}

int32_t CTreeDisplay::MoveChildDown(int32_t parentId, int32_t position) {
    const int32_t n = FindTreeNode(parentId);
    if (n < 0) return 0;
    auto& kids = nodes[static_cast<size_t>(n)].children;
    // The size is made signed before 1 is taken off; for an empty list that gives -1 and the move
    // is refused, where an unsigned size would wrap to a huge number.
    if (position < 0 || position >= static_cast<int32_t>(kids.size()) - 1) return 0;
    std::swap(kids[static_cast<size_t>(position)], kids[static_cast<size_t>(position + 1)]);
    return 1;
}

// Exchanges the child with whatever stands at place, which counts from 1; the entries between do
// not shift. Moving C to place 1 in A, B, C gives C, B, A. A linkValue of -1 accepts any link, and
// another value picks one of several links to the same child.
void CTreeDisplay::SwapChildToPosition(int32_t childId, int32_t parentId, int32_t place, int32_t linkValue) {
    const int32_t child = FindTreeNode(childId), parent = FindTreeNode(parentId);
    if (child < 0 || parent < 0 || place < 1) return;
    auto& kids = nodes[static_cast<size_t>(parent)].children;
    if (static_cast<int32_t>(kids.size()) < place) return;
    for (TreeLink& l : kids) {
        if (nodes[static_cast<size_t>(l.node)].id != childId || (linkValue != -1 && l.value != linkValue)) continue;
        std::swap(l, kids[static_cast<size_t>(place - 1)]);
        return;
    }
}

// Takes whichever of the two children stands later and puts it directly before the other, so
// swapping firstId and secondId gives the same result. In A, B, C, D the pair B and D gives A, D,
// B, C. If an id is linked more than once, its last entry is used.
void CTreeDisplay::MoveChildBefore(int32_t firstId, int32_t secondId, int32_t parentId) {
    if (firstId == secondId) return;
    const int32_t parent = FindTreeNode(parentId);
    if (parent < 0 || FindTreeNode(firstId) < 0 || FindTreeNode(secondId) < 0) return;
    auto& kids = nodes[static_cast<size_t>(parent)].children;
    int32_t a = -1, b = -1;
    for (size_t i = 0; i < kids.size(); ++i) {
        const int32_t id = nodes[static_cast<size_t>(kids[i].node)].id;
        if (id == firstId) a = static_cast<int32_t>(i);
        if (id == secondId) b = static_cast<int32_t>(i);
    }
    if (a < 0 || b < 0) return;
    const int32_t early = std::min(a, b), late = std::max(a, b);
    const TreeLink moving = kids[static_cast<size_t>(late)];
    // The later entry goes first, so the earlier index still holds for the insert.
    kids.erase(kids.begin() + late);
    kids.insert(kids.begin() + early, moving);
}

// Exchanges the member childId with the run at the given one-based position, then gives the
// parent's copies the same order. Position counts runs, so a field with several copies takes up
// one position.
void CTreeDisplay::ApplyMemberPosition(int32_t childId, int32_t parentId, int32_t position, int32_t linkValue) {
    int32_t parent = FindTreeNode(parentId);
    bool throughGroup = false;
    if (parent < 0) {
        if (parentId == 0) return;
        // A repeated structure: its first copy follows its occurrence-group node.
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            if (nodes[i].groupId == parentId) {
                // The node right after the group node stands in for the parent, so this relies on
                // nodes being stored in that order.
                parent = static_cast<int32_t>(i + 1);
                throughGroup = true;
                break;
            }
        if (parent < 0) return;
    }
    std::vector<TreeLink>& kids = nodes[static_cast<size_t>(parent)].children;
    if (position >= 1 && static_cast<int32_t>(kids.size()) >= position) {
        // Runs: consecutive copies of one field form one run, every other entry is a run of its own.
        struct Run {
            size_t start, length;
            int32_t name;
        };
        std::vector<Run> runs;
        for (size_t i = 0; i < kids.size();) {
            const TreeNode& first = nodes[static_cast<size_t>(kids[i].node)];
            size_t length = 1;
            if (first.baseId != 0)
                while (i + length < kids.size() && nodes[static_cast<size_t>(kids[i + length].node)].baseId == first.baseId) ++length;
            // The name of a run is the base id for copies, the group id for a group node, and
            // otherwise the node's own id. With B copied twice, A, B, B, C gives runs starting at
            // 0, 1 and 3 with lengths 1, 2 and 1.
            runs.push_back({i, length, first.baseId ? first.baseId : first.groupId ? first.groupId : first.id});
            i += length;
        }
        size_t moving = kids.size();
        for (size_t i = 0; i < kids.size() && moving == kids.size(); ++i) {
            const TreeNode& c = nodes[static_cast<size_t>(kids[i].node)];
            // Several group nodes can share a group id, so they are told apart by link value; an
            // ordinary member is found by its id alone.
            if ((c.groupId == childId && kids[i].value == linkValue) || (c.groupId == 0 && c.id == childId)) moving = i;
        }
        if (moving < kids.size()) {
            size_t movingLength = 1;
            for (const Run& r : runs)
                if (r.name == childId) {
                    movingLength = r.length;
                    break;
                }
            movingLength = std::min(movingLength, kids.size() - moving);
            // The position was checked against the number of entries, and there can be fewer runs
            // than entries, so a larger position means the last run.
            const Run& target = runs[std::min(static_cast<size_t>(position), runs.size()) - 1];
            // a is the earlier block and b the later one, whichever of them is moving. Moving C to
            // position 2 in A, B, B, C gives a = 1 with length 2 and b = 3 with length 1, and the
            // result A, C, B, B.
            const size_t a = std::min(moving, target.start), b = std::max(moving, target.start);
            const size_t aLength = a == moving ? movingLength : target.length, bLength = a == moving ? target.length : movingLength;
            // Exchange the two runs, the entries between them keeping their order; overlapping runs stay.
            if (a != b && a + aLength <= b) {
                std::vector<TreeLink> order(kids.begin(), kids.begin() + static_cast<std::ptrdiff_t>(a));
                order.insert(order.end(), kids.begin() + static_cast<std::ptrdiff_t>(b), kids.begin() + static_cast<std::ptrdiff_t>(b + bLength));
                order.insert(order.end(), kids.begin() + static_cast<std::ptrdiff_t>(a + aLength), kids.begin() + static_cast<std::ptrdiff_t>(b));
                order.insert(order.end(), kids.begin() + static_cast<std::ptrdiff_t>(a), kids.begin() + static_cast<std::ptrdiff_t>(a + aLength));
                order.insert(order.end(), kids.begin() + static_cast<std::ptrdiff_t>(b + bLength), kids.end());
                kids = std::move(order);
            }
        }
    } else {
        return;
    }
    // The parent's copies show their members in the same order.
    const std::vector<TreeLink> order = nodes[static_cast<size_t>(parent)].children;
    if (order.empty()) return;
    if (throughGroup) {
        // Copies are stored one after another, so the loop ends at the first node with another
        // base id. Each takes its list from the node before it, which carries the new order along
        // from the first copy.
        for (size_t i = static_cast<size_t>(parent) + 1; i < nodes.size() && nodes[i].baseId == parentId; ++i)
            nodes[i].children = nodes[i - 1].children;
        return;
    }
    // If there are no copies, first ends at nodes.size() and the loop below does nothing. Only
    // child lists are replaced; the members' parent lists stay as they were, which is why
    // FindParentRow also compares parentNode.
    size_t first = 0;
    while (first < nodes.size() && nodes[first].baseId != parentId) ++first;
    for (size_t i = first; i < nodes.size() && nodes[i].baseId == parentId; ++i)
        if (static_cast<int32_t>(i) != parent) nodes[i].children = order;
}

// Replaces the child list and leaves the children's parent lists alone. entries must hold count
// links and must not point into this node's own list, since assigning a vector from its own
// elements is undefined.
void CTreeDisplay::CopyChildList(int32_t node, int32_t count, const TreeLink* entries) {
    if (count <= 0 || node < 0 || node >= static_cast<int32_t>(nodes.size())) return;
    nodes[static_cast<size_t>(node)].children.assign(entries, entries + count);
}

// Returns the parent's index plus 1, so that 0 can mean "not found". The entry is picked by link
// value; childId only has to be a known node. position is written only on success.
int32_t CTreeDisplay::FindChildByLink(int32_t parentId, int32_t childId, int32_t linkValue, int32_t* position) const {
    const int32_t parent = FindTreeNode(parentId);
    if (parent < 0 || FindTreeNode(childId) < 0) return 0;
    const auto& kids = nodes[static_cast<size_t>(parent)].children;
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].value == linkValue) {
            if (position) *position = static_cast<int32_t>(i);
            return parent + 1;
        }
    return 0;
}

// AddLink appends at the end with value 0, so this fits directly after LinkTreeNodes, before the
// child list is reordered.
void CTreeDisplay::SetLastChildLink(int32_t parentId, int32_t linkValue) {
    const int32_t parent = FindTreeNode(parentId);
    if (parent >= 0 && !nodes[static_cast<size_t>(parent)].children.empty())
        nodes[static_cast<size_t>(parent)].children.back().value = linkValue;
}

// Takes a node index, not an id, and changes only the first entry with the old value. It returns
// the index plus 1, as FindChildByLink does, so that result minus 1 can be passed in here.
int32_t CTreeDisplay::ReplaceChildLink(int32_t parentNode, int32_t linkValue, int32_t newValue) {
    if (parentNode < 0 || parentNode >= static_cast<int32_t>(nodes.size())) return 0;
    for (TreeLink& l : nodes[static_cast<size_t>(parentNode)].children)
        if (l.value == linkValue) {
            l.value = newValue;
            return parentNode + 1;
        }
    return 0;
}

namespace {

// One step on the path from root to row. occurrence counts from 0 here, with -1 for a row that is
// no copy, and a group other than 0 marks an occurrence-group node.
struct RowPathRecord {
    int32_t id = 0;
    int32_t occurrence = -1;
    int32_t link = 0;
    int32_t group = 0;
};

}  // namespace

// Produces two parallel blocks, one with fixed-size records and one with fixed-size name slots,
// both ordered from the root down to the row. An invalid row or a failed allocation gives an empty
// result.
ChoicePathBlocks CTreeDisplay::BuildPathBlocks(int32_t row, bool withLinks) const {
    if (rows.empty() || row < 0 || row >= static_cast<int32_t>(rows.size())) return {};
    // From the row up to its root (row 0 ends the walk), then root first.
    std::vector<RowPathRecord> path;
    for (int32_t at = row; at >= 0 && path.size() <= rows.size();) {
        const TreeRow& r = rows[static_cast<size_t>(at)];
        // A copy is recorded under the field it copies: a row with base id 7 and occurrence 3
        // becomes id 7 with index 2. For an ordinary row 0 - 1 gives the -1 that means no index.
        path.push_back({r.baseId != 0 ? r.baseId : r.id, r.occurrence - 1, r.linkValue, r.groupId});
        if (at == 0) break;
        at = FindParentRow(at, nullptr);
    }
    std::reverse(path.begin(), path.end());
    // An occurrence group stands for its field only when it is the row chosen.
    std::vector<RowPathRecord> kept;
    // Group nodes on the way down are dropped. The last step is kept in either case, so kept has
    // at least one entry and the allocations are not of size 0.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i].group == 0) kept.push_back(path[i]);
        else if (i + 1 == path.size()) kept.push_back({path[i].group, -1, path[i].link, 0});
    }
    // A record is the id and the index, four bytes each, with the link value as a third when asked
    // for. The width of a name slot changes with the same flag, so a reader must know which form
    // it was given.
    const size_t recordBytes = withLinks ? 12 : 8, nameBytes = withLinks ? 45 : 245;
    const HGLOBAL records = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kept.size() * recordBytes);
    ChoicePathBlocks blocks(records, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kept.size() * nameBytes), static_cast<int32_t>(kept.size()));
    auto* rp = blocks.records() ? static_cast<uint8_t*>(GlobalLock(blocks.records())) : nullptr;
    auto* np = blocks.names() ? static_cast<uint8_t*>(GlobalLock(blocks.names())) : nullptr;
    if (!rp || !np) return {};  // the blocks made so far go with `blocks`
    for (size_t i = 0; i < kept.size(); ++i) {
        bytes::store_i32(rp, i * recordBytes, kept[i].id);
        bytes::store_i32(rp, i * recordBytes + 4, kept[i].occurrence);
        if (withLinks) bytes::store_i32(rp, i * recordBytes + 8, kept[i].link);
        std::string name = NodeText(kept[i].id);
        // The index in the name counts from 0 like the record, so the third copy of a field ends
        // in "[2]".
        if (kept[i].occurrence >= 0) name += "[" + std::to_string(kept[i].occurrence) + "]";
        bytes::store_text(np, i * nameBytes, nameBytes, name);
    }
    GlobalUnlock(blocks.records());
    GlobalUnlock(blocks.names());
    return blocks;
}

ChoicePathBlocks CTreeDisplay::BuildRowPath(int32_t row) const { return BuildPathBlocks(row, false); }

ChoicePathBlocks CTreeDisplay::BuildRowPathWithLinks(int32_t row) const { return BuildPathBlocks(row, true); }

// The display's title decides where the label comes from. Under a title not handled here, or an
// instruction sheet without an owner window, the caller's text stays and is only trimmed.
void CTreeDisplay::GetTreeNodeText(int32_t id, std::string& text) const {
    char buffer[256] = {};
    if (title_ == tree_kind::ProcessTree) {
        GetProcessNameTrimmed(buffer, id);
        text = buffer;
    } else if (title_ == tree_kind::OrgChart) {
        GetOrgUnitName(buffer, id);
        text = buffer;
    } else if (title_ == tree_kind::InstructionSheet) {
        HWND owner = frame ? GetParent(frame) : 0;
        if (owner) {
            // SendMessageA returns only after the owner has handled the message, so a buffer on
            // the stack can be passed for it to fill.
            SendMessageA(owner, tree_msg::NodeText, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(buffer));
            // Ends the string even if the owner filled all 256 bytes.
            buffer[sizeof buffer - 1] = '\0';
            text = buffer;
        }
    } else if (title_ == tree_kind::DataFields || title_ == tree_kind::Expression) {
        text = GetFieldName(id);
    } else if (title_ == tree_kind::StructureFields) {
        // Procedure trees label by the object's type, data structures by the node's value (its type).
        const int32_t n = FindTreeNode(id);
        const int32_t type = TreeKind() >= 1 && TreeKind() <= 4 ? GetFieldType(id)
                                                                : (n >= 0 ? nodes[static_cast<size_t>(n)].value : -1);
        text = AppendFieldTypeLabel(type, GetFieldName(id));
    }
    text = bytes::load_trimmed(text.data(), 0, text.size());
}

// Starts from an empty string, so a label that GetTreeNodeText does not fill comes back empty
// instead of keeping old text.
std::string CTreeDisplay::NodeText(int32_t id) const {
    std::string text;
    GetTreeNodeText(id, text);
    return text;
}

// Under other titles this does nothing, and rowMarksMade keeps its value.
void CTreeDisplay::CreateRowMarks() {
    if (!IsFieldTitle()) return;
    rowMarks.clear();
    rowMarksMade = true;
}

void CTreeDisplay::ClearRowMarks() { rowMarks.clear(); }

// Turns a pixel height in the window into a row number counted from 1, which is how rowMarks is
// searched. With rowHeight 16 and scrollV 10, y = 35 gives 2 + 10 + 1 = 13. The check on rowHeight
// prevents a division by zero before a height is set.
int32_t CTreeDisplay::IsRowMarked(int32_t y) const {
    if (rowHeight <= 0) return 0;
    const int32_t row = y / rowHeight + scrollV + 1;
    return std::find(rowMarks.begin(), rowMarks.end(), row) != rowMarks.end() ? 1 : 0;
}

// Longer text is cut to kMessageRoom characters; shorter text is kept whole.
void CTreeDisplay::SetMessageText(const std::string& text) { message = text.substr(0, kMessageRoom); }

bool CTreeDisplay::IsFieldTitle() const {
    return title_ == tree_kind::DataFields || title_ == tree_kind::Expression || title_ == tree_kind::StructureFields;
}
