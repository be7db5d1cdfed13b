// The tree dialog and the ordering of records into a hierarchy. The dialog's nodes live in the
// caller's vector for the length of the modal loop; the tree control copies each item's text.
#include "libs/trees/tree_dialog.h"

#include "libs/trees/trees.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <map>

namespace {

// The tree's id is the one WM_INITDIALOG uses to find the control, and the two buttons' ids become
// the dialog's result.
const DialogItem kReadOnlyItems[] = {
    {kTreeControlId, WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER,
     7, 7, 260, 270},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON, 280, 7, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON, 280, 25, 50, 14},
};
// The caption given here is replaced by the caller's title in WM_INITDIALOG.
const DialogTemplate kReadOnlyTemplate{"Tree Dialog", 0, 343, 297, kReadOnlyItems, std::size(kReadOnlyItems)};

// Borrowed pointers that reach the dialog procedure through lParam. What they point to must live
// until WM_INITDIALOG has been handled.
struct DialogContent {
    const std::string* title;
    const std::vector<TreeNode>* nodes;
};

void FillTree(HWND tree, const std::vector<TreeNode>& nodes) {
    // Item handles by node index, so a later node can look up its parent's handle.
    std::vector<HTREEITEM> items(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        TVINSERTSTRUCTA insert;
        const int32_t parent = nodes[i].parent;
        // A parent is accepted only if it is an earlier node, since just those have a handle by
        // now. Node 3 with parent 1 goes under items[1]; with parent 5 or -1 it goes to the top.
        insert.hParent = parent >= 0 && static_cast<size_t>(parent) < i ? items[static_cast<size_t>(parent)] : TVI_ROOT;
        // Appending keeps siblings in the order of the nodes.
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        // The structure wants a writable pointer, but inserting only reads the text.
        insert.item.pszText = const_cast<LPSTR>(nodes[i].text.c_str());
        items[i] = static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
}

INT_PTR ReadOnlyTreeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* content = reinterpret_cast<const DialogContent*>(lParam);
        SetWindowTextA(dialog, content->title->c_str());
        FillTree(GetDlgItem(dialog, kTreeControlId), *content->nodes);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The button's id becomes the return value of DialogBoxParamA, and so of
            // RunTreeDialog.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Writes the record at index and everything below it to out, parents first, and marks each one in
// placed, which is shared by all calls of one build.
void AppendSubtree(const std::vector<TreeRecord>& records, const std::multimap<int32_t, size_t>& children,
                   size_t index, int32_t parentNode, std::vector<bool>& placed, std::vector<TreeNode>& out) {
    // Iterative, so a deep hierarchy cannot exhaust the stack.
    struct Pending {
        size_t record;
        int32_t parentNode;
    };
    std::vector<Pending> stack{{index, parentNode}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // Stops a parent cycle: a record reached a second time is dropped here, so the loop ends.
        if (placed[p.record]) continue;
        placed[p.record] = true;
        out.push_back({records[p.record].text, p.parentNode});
        // The position just written, which the children store as their parent.
        const int32_t node = static_cast<int32_t>(out.size()) - 1;
        auto [first, last] = children.equal_range(records[p.record].key);
        std::vector<size_t> kids;
        for (auto it = first; it != last; ++it) kids.push_back(it->second);
        // Pushed last to first, because the stack hands back the newest entry: for children B and
        // C, C goes in first and B comes out first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, node});
    }
}

}  // namespace

std::vector<TreeNode> BuildTreeNodes(const std::vector<TreeRecord>& records) {
    std::map<int32_t, size_t> byKey;
    // With duplicate keys emplace keeps the first index. The map is only asked whether a key
    // exists, so the later records are still placed.
    for (size_t i = 0; i < records.size(); ++i) byKey.emplace(records[i].key, i);
    // Entries with equal keys stay in the order of insertion, which keeps siblings in the records'
    // order.
    std::multimap<int32_t, size_t> children;
    std::vector<size_t> roots;
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t parent = records[i].parentKey;
        if (parent != 0 && parent != records[i].key && byKey.count(parent))
            children.emplace(parent, i);
        else
            roots.push_back(i);
    }
    std::vector<bool> placed(records.size(), false);
    std::vector<TreeNode> out;
    for (size_t root : roots) AppendSubtree(records, children, root, -1, placed, out);
    // What is left lies on a parent cycle or below one. With 1 under 2 and 2 under 1, the first
    // record listed goes to the top and the other beneath it.
    for (size_t i = 0; i < records.size(); ++i)
        if (!placed[i]) AppendSubtree(records, children, i, -1, placed, out);
    return out;
}

int32_t RunTreeDialog(HWND owner, const std::string& title, const std::vector<TreeNode>& nodes) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    // The template must be registered under this id before DialogBoxParamA asks for it.
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(kTreeDialogTemplateId), kReadOnlyTemplate);
    // May live on the stack, as DialogBoxParamA returns only after the dialog has ended.
    DialogContent content{&title, &nodes};
    return static_cast<int32_t>(DialogBoxParamA(instance, MAKEINTRESOURCE(kTreeDialogTemplateId), owner,
                                                ReadOnlyTreeDialogProc, reinterpret_cast<LPARAM>(&content)));
}
