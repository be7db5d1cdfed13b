// The hierarchy displays: the organisation chart, process tree and instruction sheet built from
// link lists (a link that would close a cycle ends the list and is reported in the state bar), the
// registry that gives each frame window its display, the unit check of the organisation chart, the
// windowless link check of structure nesting, and the hand-off of a display to printing.
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"
#include "app/orgdialogs/tree_display_registry.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace hl = hierarchy_link;

namespace {

// The windowed kinds in the order their next-frame flags are tested.
constexpr const char* kRegistryOrder[] = {tree_kind::ProcessTree, tree_kind::OrgChart, tree_kind::InstructionSheet,
                                          tree_kind::DataFields, tree_kind::Expression, tree_kind::StructureFields};
// Must equal the number of titles in kRegistryOrder, because KindIndex walks that array up to this
// bound. The same index addresses nextFrame, display and frameWindow in the registry, so a new
// kind needs a title and a higher count together.
constexpr int kKinds = 6;
constexpr int32_t kFieldTreeTable = 58, kFieldTreeTypeIndex = 2, kFieldStructureType = 4;
constexpr int32_t kMemberTable = 59, kMemberStructureIndex = 1;
// A member record must hold at least 12 bytes (8 + 4) before the field id is read from here;
// AddStructureMemberLinks skips shorter ones.
constexpr size_t kMemberFieldOffset = 8;

// The print engine's 30-byte request: mark, contents size, page size, pages down and across, and
// the token of the contents painter.
namespace tree_print_request {
// The fields are packed without padding: the mark is one byte at 1, then seven 4-byte values
// follow from 2 to 26, and 26 + 4 gives the 30 bytes. The values are therefore unaligned and are
// written through the bytes helpers, not through a struct.
constexpr size_t kBytes = 30, kMark = 1, kWidth = 2, kHeight = 6, kPageWidth = 10, kPageHeight = 14, kDown = 18,
                 kAcross = 22, kPainter = 26;
}  // namespace tree_print_request

// Process-wide state of the displays. The three arrays are indexed by KindIndex. The display
// pointers are plain ones: StartDisplay creates the objects, and ForgetTreeDisplay, the reset or
// the ownerless path of BuildLinkedDisplay deletes them.
struct TreeRegistry {
    // Nonzero from StartDisplay until a frame window has taken the display of that kind in
    // TreeFrameWndProc.
    int nextFrame[kKinds] = {};
    CTreeDisplay* display[kKinds] = {};
    HWND frameWindow[kKinds] = {};
    // Every live windowed display by its frame; a replaced kind's older display stays reachable
    // until its windows end.
    std::map<HWND, CTreeDisplay*> frames;
    // Windowless, so it has no entry in frames or display; the registry owns it alone.
    std::unique_ptr<CTreeDisplay> linkCheck;
    TreeProcessOpenerFn opener = nullptr;
    TreePrintEngine printEngine = nullptr;
    HWND printWindow = 0;  // the window printing is asked for, 0: the focus window's top child
};

TreeRegistry& Registry() {
    static TreeRegistry registry;
    return registry;
}

// The walk goes over frames rather than display, because frames also reaches displays that a newer
// one of the same kind has replaced. Assigning a fresh registry afterwards drops the dangling
// pointers together with the opener, the print engine and the link check tree.
const win32::ResetRegistration kResetTreeRegistry([] {
    TreeRegistry& r = Registry();
    for (auto& [frame, display] : r.frames) {
        display->DestroyTreeDisplay();
        delete display;
    }
    r = TreeRegistry{};
});

// Gives -1 for an unknown title. The callers use the result as an array index without testing it,
// so they must pass one of the titles in kRegistryOrder.
int KindIndex(const char* title) {
    for (int i = 0; i < kKinds; ++i)
        if (std::strcmp(kRegistryOrder[i], title) == 0) return i;
    return -1;
}

// A new display of the kind, recorded; its frame is the next frame window created.
CTreeDisplay* StartDisplay(const char* title) {
    TreeRegistry& r = Registry();
    const int kind = KindIndex(title);
    auto* display = new CTreeDisplay();
    display->title_ = title;
    // The next frame window to receive a message takes this flag, so the caller has to create the
    // frame straight away, or clear the flag again as BuildLinkedDisplay does without an owner.
    r.nextFrame[kind] = 1;
    r.display[kind] = display;
    return display;
}

// Adds the links in order; the first refused one ends the list with its error text.
void AddLinkList(CTreeDisplay& d, const uint8_t* links, int32_t count) {
    // Each link is tested against the tree built from the links before it, so the order matters:
    // with 1-2, 2-3, 3-1 the first two are linked and the third is refused. Links already added
    // stay in the display. A null list adds nothing.
    for (int32_t i = 0; links && i < count; ++i) {
        const uint8_t* l = links + static_cast<size_t>(i) * hl::kBytes;
        const int32_t parent = bytes::load_i32(l, hl::kUpper), child = bytes::load_i32(l, hl::kLower);
        if (!d.CanLinkTreeNodes(parent, child)) {
            d.SetMessageText("Error ! " + d.NodeText(parent) + " cannot be parent of " + d.NodeText(child));
            return;
        }
        d.LinkTreeNodes(parent, child, l[hl::kFlag]);
    }
}

// A display of the kind in the owner: an earlier one of the kind in the same owner goes first.
HWND BuildLinkedDisplay(const char* title, HWND owner, const uint8_t* links, int32_t count) {
    TreeRegistry& r = Registry();
    // The frames are collected first and destroyed in a second loop, because ForgetTreeDisplay
    // erases from r.frames, and an erase during the walk would invalidate its iterator.
    std::vector<HWND> earlier;
    for (const auto& [frame, display] : r.frames)
        if (display->HasTitle(title) && GetParent(frame) == owner) earlier.push_back(frame);
    for (HWND frame : earlier) DestroyWindow(frame);
    CTreeDisplay* d = StartDisplay(title);
    AddLinkList(*d, links, count);
    if (!owner) {
        // Without an owner there is no window to hold the display.
        r.nextFrame[KindIndex(title)] = 0;
        // Flag and pointer are cleared before the delete: a flag left standing would be taken by
        // some later frame window, and a pointer left in place would dangle for
        // CurrentTreeDisplay.
        r.display[KindIndex(title)] = nullptr;
        d->DestroyTreeDisplay();
        delete d;
        return 0;
    }
    HWND frame = d->CreateTreeFrame(owner);
    d->RebuildTreeRows();
    return frame;
}

void PrintTreePageCallback(void* context, HDC dc, int32_t page, int32_t acrossFirst);

// Lives on the stack of PrintTreeDisplay and reaches the page callback as the painter's context,
// so it is valid only until the print engine returns.
struct TreePrintJob {
    CTreeDisplay* display = nullptr;
    int32_t pageWidth = 0, pageHeight = 0, across = 0, down = 0;
    bool singlePage = false;
};

// The page size of the tree window from the print engine and the display's page counts; false
// when the engine gives no page.
bool LayoutTreePrintPages(TreePrintJob& job) {
    TreeRegistry& r = Registry();
    if (!r.printEngine) return false;
    // Measure mode gets no request; elements 2 and 3 of the answer are the page width and height.
    const std::array<int32_t, 4> page = r.printEngine(print_manager_mode::Measure, job.display->tree, nullptr);
    job.pageWidth = page[2];
    job.pageHeight = page[3];
    if (job.pageWidth <= 0 || job.pageHeight <= 0) return false;
    const int32_t counts = job.display->CountTreePages(job.pageWidth, job.pageHeight);
    // CountTreePages packs both counts in one value: 3 pages across and 2 down arrive as
    // 0x00020003. The unsigned cast keeps the shift from dragging a sign bit into the down count.
    job.across = counts & 0xFFFF;
    job.down = static_cast<int32_t>(static_cast<uint32_t>(counts) >> 16);
    job.singlePage = job.across == 0 && job.down == 0;
    // PrintTreePage and PaintVerticalTree read the height from the display to find a page's first
    // row and the point where it is full.
    job.display->pageHeight = job.pageHeight;
    return true;
}

// Repeats the layout before drawing, so the display's page height and counts match the engine's
// current page. The direction is inverted on the way: a nonzero acrossFirst becomes down = 0,
// which makes the page number advance along the width instead of down the rows.
void PrintTreePageCallback(void* context, HDC dc, int32_t page, int32_t acrossFirst) {
    auto* job = static_cast<TreePrintJob*>(context);
    LayoutTreePrintPages(*job);
    job->display->PrintTreePage(dc, page, acrossFirst ? 0 : 1);
}

std::string WindowTitle(HWND window) {
    // Room for 40 characters and the terminator; a longer title is cut and would then match none
    // of the kinds it is compared with. A null window gives an empty text.
    char text[41] = {};
    if (window) GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

CTreeDisplay* TreeDisplayOfFrame(HWND frame) {
    TreeRegistry& r = Registry();
    auto it = r.frames.find(frame);
    return it == r.frames.end() ? nullptr : it->second;
}

// Takes over the display and frees it, so the caller's pointer is dead afterwards. The references
// in frames, display and frameWindow go first, so that no lookup can return the object while it is
// being torn down.
void ForgetTreeDisplay(CTreeDisplay* display) {
    TreeRegistry& r = Registry();
    for (auto it = r.frames.begin(); it != r.frames.end();) {
        if (it->second == display) it = r.frames.erase(it);
        else ++it;
    }
    for (int i = 0; i < kKinds; ++i)
        if (r.display[i] == display) {
            r.display[i] = nullptr;
            r.frameWindow[i] = 0;
        }
    display->DestroyTreeDisplay();
    delete display;
}

// Ties a new window to its waiting display before anything else. Windows sends messages to a
// window ahead of WM_CREATE, so the first of them makes the claim, and by WM_CREATE the lookup
// already finds the display. One message takes at most one flag, the first in registry order. A
// window without a display gets default handling.
LRESULT TreeFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeRegistry& r = Registry();
    for (int i = 0; i < kKinds; ++i) {
        if (!r.nextFrame[i]) continue;
        r.nextFrame[i] = 0;
        r.frameWindow[i] = window;
        if (r.display[i]) {
            r.display[i]->frame = window;
            r.frames[window] = r.display[i];
        }
        break;
    }
    CTreeDisplay* d = TreeDisplayOfFrame(window);
    if (!d) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        d->frame = window;
        d->CreateTreeView(window, static_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE)));
        d->CreateTreeToolBar(window);
        if (!d->HasTitle(tree_kind::StructureFields)) d->CreateTreeStateBar(window);
        return 0;
    case WM_SIZE:
        // The handles are tested because a size message can come before the children exist, and a
        // structure field display has no state bar. Only the state bar is passed lParam, the new
        // client size.
        if (d->toolBar) SendMessageA(d->toolBar, tree_msg::Relayout, 0, 0);
        if (d->tree) SendMessageA(d->tree, tree_msg::Relayout, 0, 0);
        if (d->stateBar) SendMessageA(d->stateBar, tree_msg::Relayout, 0, lParam);
        return 0;
    // The display is not freed here; it remains in the registry until ForgetTreeDisplay or the
    // reset removes it.
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Returns a function that does nothing when no opener is set, so the result can be called without
// a test. IsTreeProcessOpenerInstalled tells the two cases apart.
TreeProcessOpenerFn TreeProcessOpener() {
    TreeProcessOpenerFn opener = Registry().opener;
    return opener ? opener : [](HGLOBAL, int32_t) {};
}

void SetTreeProcessOpener(TreeProcessOpenerFn opener) { Registry().opener = opener; }
bool IsTreeProcessOpenerInstalled() { return Registry().opener != nullptr; }

void SetTreePrintEngine(TreePrintEngine engine) { Registry().printEngine = engine; }
bool IsTreePrintEngineInstalled() { return Registry().printEngine != nullptr; }

HWND BuildOrgChartTree(HWND owner, const uint8_t* links, int32_t count) {
    return BuildLinkedDisplay(tree_kind::OrgChart, owner, links, count);
}

HWND BuildProcessTree(HWND owner, const uint8_t* links, int32_t count) {
    return BuildLinkedDisplay(tree_kind::ProcessTree, owner, links, count);
}

HWND BuildInstructionSheetTree(HWND owner, const uint8_t* links, int32_t count) {
    return BuildLinkedDisplay(tree_kind::InstructionSheet, owner, links, count);
}

HWND CreateStructureFieldsDisplay(HWND owner) {
    if (!owner) return 0;
    CTreeDisplay* d = StartDisplay(tree_kind::StructureFields);
    // The row marks are made before the frame, since drawing a structure field row asks
    // IsRowMarked for its background.
    d->CreateRowMarks();
    return d->CreateTreeFrame(owner);
}

namespace {

// Copies shown of a repeated member: a damaged occurrence count must not flood the display.
constexpr int32_t kMaxFieldCopies = 1000;

// A field display without tool bar and state bar.
HWND CreateFieldDisplay(const char* title, HWND owner) {
    // Tested before StartDisplay, so a refused call leaves no next-frame flag standing.
    if (!owner) return 0;
    CTreeDisplay* d = StartDisplay(title);
    d->barHeight = 0;
    d->CreateRowMarks();
    if (std::strcmp(title, tree_kind::DataFields) == 0) d->hints[0] = bytes::pad_text("Ok Entry", 39);
    HWND frame = d->CreateTreeFrame(owner);
    // TreeFrameWndProc creates the bars for these kinds as well, so they are hidden after
    // creation; the zero barHeight set earlier gives them no room in the layout.
    if (d->toolBar) ShowWindow(d->toolBar, SW_HIDE);
    if (d->stateBar) ShowWindow(d->stateBar, SW_HIDE);
    return frame;
}

// The nodes that stand for a field: its own and its copies'.
std::vector<int32_t> NodesStandingFor(const CTreeDisplay& d, int32_t id) {
    // Gives indexes rather than pointers, because the callers go on linking, which can grow the
    // node vector and move its elements. Deleted nodes are left out.
    std::vector<int32_t> found;
    for (size_t i = 0; i < d.nodes.size(); ++i)
        if (d.nodes[i].marker != CTreeDisplay::kDeletedMarker && (d.nodes[i].id == id || d.nodes[i].baseId == id))
            found.push_back(static_cast<int32_t>(i));
    return found;
}

// Links a node (by index) to the child id with the current link value; a node the link creates is
// collapsed when asked.
void LinkFieldChild(CTreeDisplay& d, int32_t parentNode, int32_t childId, bool collapse) {
    // Nodes from this size on are the ones the link appended, so a child that already had a node
    // keeps its own collapsed state.
    const size_t before = d.nodes.size();
    const int32_t parentId = d.nodes[static_cast<size_t>(parentNode)].id;
    d.LinkTreeNodes(parentId, childId, 0);
    d.SetLastChildLink(parentId, FieldTreeLinkValue());
    if (collapse)
        for (size_t i = before; i < d.nodes.size(); ++i) d.nodes[i].collapsed = 1;
}

}  // namespace

HWND CreateDataFieldsDisplay(HWND owner) { return CreateFieldDisplay(tree_kind::DataFields, owner); }

HWND CreateExpressionDisplay(HWND owner) { return CreateFieldDisplay(tree_kind::Expression, owner); }

// Puts a field under every node that stands for the parent. A count of 0 links the child itself; a
// count of n hangs n synthetic nodes there, each with the child as baseId. The first synthetic id
// is shared by the parent nodes, the others are fresh: 3 copies under 2 parent nodes use 1 + 2 + 2
// = 5 ids. Returns 1 with a message when the link is refused, otherwise 0.
int32_t InsertFieldNode(CTreeDisplay& d, int32_t parent, int32_t child, int32_t collapsed, int32_t count) {
    count = std::clamp(count, 0, kMaxFieldCopies);
    // Looked up before any linking, since the links below may create this node and the last step
    // needs to know whether it was there at the start.
    const int32_t template_ = d.FindTreeNode(child);
    const bool hadNode = template_ >= 0;
    if (!d.CanLinkTreeNodes(parent, child)) {
        d.SetMessageText("Error ! " + d.NodeText(child) + " cannot be a field in " + d.NodeText(parent));
        return 1;
    }
    const int32_t first = count != 0 ? TakeSyntheticFieldId() : child;
    // Held by value: linking grows the node vector, and a reference to the template's children
    // would dangle.
    const std::vector<CTreeDisplay::TreeLink> inherited =
        hadNode ? d.nodes[static_cast<size_t>(template_)].children : std::vector<CTreeDisplay::TreeLink>{};
    // A copy: the field as its base, the template's members as its own.
    const auto makeCopy = [&](int32_t node) {
        CTreeDisplay::TreeNode& n = d.nodes[static_cast<size_t>(node)];
        n.baseId = child;
        if (!inherited.empty()) d.CopyChildList(node, static_cast<int32_t>(inherited.size()), inherited.data());
    };
    std::vector<int32_t> standing = parent == 0 ? std::vector<int32_t>{} : NodesStandingFor(d, parent);
    if (standing.empty()) {
        // A parent met first: it becomes a top-level node (parent 0: the child itself).
        d.LinkTreeNodes(parent, first, 0);
        if (parent != 0) d.SetLastChildLink(parent, FieldTreeLinkValue());
        standing = parent == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{d.FindTreeNode(parent)};
        if (count != 0 && d.FindTreeNode(first) >= 0) makeCopy(d.FindTreeNode(first));
        for (int32_t p : standing)
            for (int32_t i = 1; i < count; ++i) {
                LinkFieldChild(d, p, TakeSyntheticFieldId(), collapsed != 0);
                // A fresh synthetic id has no node yet, so its link appends one, and the last
                // index is the new copy.
                makeCopy(static_cast<int32_t>(d.nodes.size()) - 1);
            }
    } else {
        for (int32_t p : standing) {
            LinkFieldChild(d, p, first, collapsed != 0);
            if (count == 0) continue;
            makeCopy(d.FindTreeNode(first));
            for (int32_t i = 1; i < count; ++i) {
                LinkFieldChild(d, p, TakeSyntheticFieldId(), collapsed != 0);
                makeCopy(static_cast<int32_t>(d.nodes.size()) - 1);
            }
        }
    }
    // A field met first here takes the members its copies already carry.
    if (!hadNode && !d.nodes.empty()) {
        // The first node based on the child hands its members to the node appended last. The test
        // against last keeps a node from being copied onto itself.
        const size_t last = d.nodes.size() - 1;
        for (size_t i = 0; i < d.nodes.size(); ++i)
            if (d.nodes[i].baseId == child) {
                if (i != last && !d.nodes[i].children.empty())
                    d.CopyChildList(static_cast<int32_t>(last), static_cast<int32_t>(d.nodes[i].children.size()),
                                    d.nodes[i].children.data());
                break;
            }
    }
    return 0;
}

// A link already recorded with the same parent, child and current link value counts as done and
// returns 0 without a second node. For a repeated member, say field 20 three times in 10, a
// synthetic group node goes under 10 with groupId 20, and the three copies go under that group. A
// refused group ends the call before any copy is made.
int32_t InsertFieldLink(CTreeDisplay& d, int32_t parent, int32_t child, int32_t collapsed, int32_t count) {
    count = std::clamp(count, 0, kMaxFieldCopies);
    const int32_t link = FieldTreeLinkValue();
    for (const FieldLinkRecord& r : FieldLinkTable())
        if (r.parent == parent && r.child == child && r.link == link) return 0;
    if (count != 0) {
        // The occurrence group stands for the field; its copies hang below it.
        const int32_t group = TakeSyntheticFieldId();
        if (InsertFieldNode(d, parent, group, collapsed, 0) != 0) return 1;
        const int32_t node = d.FindTreeNode(group);
        if (node >= 0) d.nodes[static_cast<size_t>(node)].groupId = child;
        parent = group;
    }
    return InsertFieldNode(d, parent, child, collapsed, count);
}

// Finds just these three kinds, so printing and IsTreeDisplayWindow work for them alone. Null
// means another title or no current display of the kind.
CTreeDisplay* FindTreeDisplayByTitle(const char* title) {
    TreeRegistry& r = Registry();
    for (const char* kind : {tree_kind::ProcessTree, tree_kind::OrgChart, tree_kind::StructureFields}) {
        if (std::strcmp(kind, title) != 0) continue;
        return r.display[KindIndex(kind)];
    }
    return nullptr;
}

CTreeDisplay* CurrentTreeDisplay(const char* title) { return Registry().display[KindIndex(title)]; }

const char* OrgChartErrorText() {
    CTreeDisplay* d = CurrentTreeDisplay(tree_kind::OrgChart);
    // The text belongs to the display; the pointer holds only until the message changes or the
    // display goes.
    return d ? d->message.c_str() : "";
}

int32_t CanLinkOrgUnits(const uint8_t* links, int32_t count, int32_t parent, int32_t child) {
    CTreeDisplay check;
    check.title_ = tree_kind::OrgChart;
    // -1 means undecided. A refused link in the given list settles the answer as 0, and only a
    // list accepted to its end leads to the test of the new pair.
    int32_t answer = -1;
    for (int32_t i = 0; links && i < count; ++i) {
        const uint8_t* l = links + static_cast<size_t>(i) * hl::kBytes;
        const int32_t p = bytes::load_i32(l, hl::kUpper), c = bytes::load_i32(l, hl::kLower);
        if (!check.CanLinkTreeNodes(p, c)) {
            answer = 0;
            break;
        }
        check.LinkTreeNodes(p, c, l[hl::kFlag]);
    }
    if (answer < 0) answer = check.CanLinkTreeNodes(parent, child);
    check.title_ = tree_kind::Validate;
    check.DestroyTreeDisplay();
    return answer;
}

void CreateLinkCheckTree() {
    TreeRegistry& r = Registry();
    // Replaces any earlier tree, so the check starts empty.
    r.linkCheck = std::make_unique<CTreeDisplay>();
    r.linkCheck->title_ = tree_kind::Validate;
}

void DestroyLinkCheckTree() {
    TreeRegistry& r = Registry();
    if (r.linkCheck) r.linkCheck->DestroyTreeDisplay();
    r.linkCheck.reset();
}

CTreeDisplay* LinkCheckTree() { return Registry().linkCheck.get(); }

// Creates the check tree on first use. A refused link leaves the tree as it was, beeps and returns
// 0.
int32_t AddTreeLink(int32_t parent, int32_t child) {
    TreeRegistry& r = Registry();
    if (!r.linkCheck) CreateLinkCheckTree();
    if (r.linkCheck->CanLinkTreeNodes(parent, child)) {
        r.linkCheck->LinkTreeNodes(parent, child, 0);
        return 1;
    }
    MessageBeep(static_cast<UINT>(-1));
    return 0;
}

void RemoveTreeLink(int32_t parent, int32_t child, int32_t position) {
    if (CTreeDisplay* d = LinkCheckTree()) d->UnlinkTreeNodes(position, parent, child);
}

// The members of one structure (table 59 on its structure key) as links under it.
void AddStructureMemberLinks(int32_t structure) {
    const int32_t code = LockRepoTable(kMemberTable, kMemberStructureIndex);
    if (code == repo_lock::Failed) return;
    std::vector<std::vector<uint8_t>> members;
    FindRecords(kMemberTable, kMemberStructureIndex, &structure, members);
    for (const auto& m : members)
        if (m.size() >= kMemberFieldOffset + 4) AddTreeLink(structure, bytes::load_i32(m.data(), kMemberFieldOffset));
    ReleaseRepoTable(code, kMemberTable, kMemberStructureIndex);
}

void FillFieldTree() {
    // Made before the lock, so a failed lock leaves an empty check tree and not the previous one.
    // The lock on table 58 is then held while AddStructureMemberLinks locks and releases table 59
    // for each structure.
    CreateLinkCheckTree();
    const int32_t code = LockRepoTable(kFieldTreeTable, kFieldTreeTypeIndex);
    if (code == repo_lock::Failed) return;
    std::vector<std::vector<uint8_t>> structures;
    const uint8_t type = kFieldStructureType;
    FindRecords(kFieldTreeTable, kFieldTreeTypeIndex, &type, structures);
    for (const auto& s : structures)
        if (s.size() >= 4) AddStructureMemberLinks(bytes::load_i32(s.data(), 0));
    ReleaseRepoTable(code, kFieldTreeTable, kFieldTreeTypeIndex);
}

// Enlarges the font before measuring, because the page counts depend on the row height, and
// restores it on both ways out after that. A mode other than Print or Preview stops after
// measuring. The result is 0 without a display, engine or page, otherwise the restored character
// width.
int32_t PrintTreeDisplay(int32_t mode) {
    TreeRegistry& r = Registry();
    HWND active = r.printWindow ? r.printWindow : GetFocus();
    CTreeDisplay* d = FindTreeDisplayByTitle(WindowTitle(active).c_str());
    if (!d || !r.printEngine) return 0;
    d->EnlargeFontForPrint();
    TreePrintJob job;
    job.display = d;
    if (!LayoutTreePrintPages(job)) return d->RestoreFontAfterPrint(), 0;
    if (mode == print_manager_mode::Print || mode == print_manager_mode::Preview) {
        PrintContentsPainter painter;
        painter.paint = PrintTreePageCallback;
        painter.context = &job;
        // The request has four bytes for the painter, so a token stands in for its address.
        // Painter and job are locals, so the token is released as soon as the engine has returned.
        const DWORD token = MakeAddressToken(&painter);
        namespace rq = tree_print_request;
        uint8_t request[rq::kBytes] = {};
        request[rq::kMark] = 1;
        bytes::store_i32(request, rq::kWidth, d->contentWidth[d->orientation]);
        bytes::store_i32(request, rq::kHeight, d->contentHeight[d->orientation]);
        bytes::store_i32(request, rq::kPageWidth, job.pageWidth);
        bytes::store_i32(request, rq::kPageHeight, job.pageHeight);
        bytes::store_i32(request, rq::kDown, std::max(1, job.down));
        bytes::store_i32(request, rq::kAcross, std::max(1, job.across));
        bytes::store_u32(request, rq::kPainter, token);
        r.printEngine(mode, d->tree, request);
        ReleaseAddressToken(token);
    }
    return d->RestoreFontAfterPrint();
}

int32_t PrintTreeDisplayOfWindow(HWND window, int32_t mode) {
    TreeRegistry& r = Registry();
    // The earlier choice is put back afterwards, so a later PrintTreeDisplay does not keep using
    // this window.
    const HWND kept = r.printWindow;
    r.printWindow = window;
    const int32_t result = PrintTreeDisplay(mode);
    r.printWindow = kept;
    return result;
}

bool IsTreeDisplayWindow(HWND window) { return FindTreeDisplayByTitle(WindowTitle(window).c_str()) != nullptr; }
