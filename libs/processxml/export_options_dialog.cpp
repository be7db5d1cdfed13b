// The export options dialog. An item's tick state is its image index; a click on an item's image
// toggles it, its subtree follows, and its ancestors become partly ticked or follow it. Nothing of
// the root changes before OK.
#include "libs/processxml/export_options_dialog.h"

#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_run.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <vector>

namespace {

constexpr int kOptionsTemplateId = 1000;
constexpr int kTree = 1023;
constexpr int kOptionsActivityDiagram = 1024;
constexpr int kOptionsUseCase = 1025;
constexpr int kOptionsGroup = 1026;
constexpr int kTreeFrame = 1027;
constexpr int kOptionsTaskList = 13;
constexpr int kOptionsProcessList = 20;
constexpr int kImageSize = 13;

const DialogItem kOptionsItems[] = {
    {kTree, WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
     7, 7, 190, 138},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON, 204, 7, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON, 204, 25, 50, 14},
    {kTreeFrame, "Button", "", BS_GROUPBOX, 7, 7, 190, 196},
    {kOptionsGroup, "Button", "Options", BS_GROUPBOX, 7, 150, 190, 53},
    {kOptionsActivityDiagram, "Button", "Zelt Process to UML Activity Diagram", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 164,
     170, 10},
    {kOptionsUseCase, "Button", "Zelt Task to UML Use Case", BS_AUTORADIOBUTTON, 16, 182, 170, 10},
};
const DialogTemplate kOptionsTemplate{"Export Options", 0, 261, 210, kOptionsItems, std::size(kOptionsItems)};

struct FixedItem {
    const char* text;
    int parent;       // index of the parent item, -1 for a root item
    int sectionKind;  // the section that the item's state chooses, -1 for none
};
constexpr FixedItem kFixedItems[] = {
    {"Repository Data", -1, -1}, {"Organization Data", 0, -1}, {"Organization Units", 1, 1}, {"External Entities", 1, 2},
    {"Resources", 1, 6},         {"Employees", 1, 7},          {"Roles", 1, 4},              {"Applications", 1, 5},
    {"Process Data", 0, -1},     {"Tasks", 8, 13},             {"External Processes", 8, 14}, {"Phis", 8, 15},
    {"PhiTypes", 8, 16},         {"Decisions", 8, 18},         {"Data Structures", 8, 9},    {"Data Fields", 8, 8},
    {"Processes", -1, 20},
};
constexpr int kFixedCount = static_cast<int>(std::size(kFixedItems));
constexpr int kTasksItem = 9;
constexpr int kProcessesItem = 16;
constexpr int kExpanded[] = {0, 1, 8, 16, 9};
// Always written: the organisation information and the currencies; 30 has no section.
constexpr int kAlwaysChosen[] = {30, 11, 12};

struct ObjectItem {
    HTREEITEM item;
    XMLObj* object;
};

struct ExportOptions {
    XMLOrg* root = nullptr;
    int umlMode = 0;
    int umlKind = 0;
    HIMAGELIST images = 0;
    HWND tree = 0;
    HTREEITEM fixed[kFixedCount] = {};
    std::vector<ObjectItem> tasks;
    std::vector<ObjectItem> processes;
    HTREEITEM keyItem = 0;
};

// The three tick pictures side by side on white, which the image list takes as transparent.
HIMAGELIST MakeTickImages() {
    HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 3, 1);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 3 * kImageSize, kImageSize);
    ReleaseDC(0, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, strip);
    RECT all{0, 0, 3 * kImageSize, kImageSize};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
    HPEN tick = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HPEN partial = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 3; ++i) {
        const int x = i * kImageSize;
        SelectObject(dc, frame);
        Rectangle(dc, x + 1, 1, x + 12, 12);
        if (i == 0) continue;
        SelectObject(dc, i == 1 ? tick : partial);
        MoveToEx(dc, x + 3, 6, nullptr);
        LineTo(dc, x + 5, 9);
        LineTo(dc, x + 10, 3);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(frame);
    DeleteObject(tick);
    DeleteObject(partial);
    DeleteObject(white);
    DeleteDC(dc);
    if (list) ImageList_AddMasked(list, strip, RGB(255, 255, 255));
    DeleteObject(strip);
    return list;
}

int StateOf(HWND tree, HTREEITEM item) {
    TVITEMA tv;
    tv.mask = TVIF_IMAGE;
    tv.hItem = item;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.iImage;
}

void SetState(HWND tree, HTREEITEM item, int state) {
    TVITEMA tv;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    tv.iImage = state;
    tv.iSelectedImage = state;
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
    return static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, static_cast<LPARAM>(item)));
}

std::vector<HTREEITEM> ChildrenOf(HWND tree, HTREEITEM item) {
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = Next(tree, item, TVGN_CHILD); c; c = Next(tree, c, TVGN_NEXT)) children.push_back(c);
    return children;
}

void SetSubtreeState(HWND tree, HTREEITEM item, int state) {
    const int was = StateOf(tree, item);
    SetState(tree, item, state);
    if (was == state) return;
    for (HTREEITEM child : ChildrenOf(tree, item)) SetSubtreeState(tree, child, state);
}

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::string& text) {
    TVINSERTSTRUCTA insert;
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPSTR>(text.c_str());
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 0;
    return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void FillObjectItems(HWND tree, HTREEITEM parent, XMLOrg& root, int kind, std::vector<ObjectItem>& out) {
    if (const auto* objects = root.FindChildList(kind))
        for (XMLObj* object : *objects) out.push_back({InsertItem(tree, parent, object->GetName()), object});
}

void FillTree(ExportOptions& o) {
    for (int i = 0; i < kFixedCount; ++i)
        o.fixed[i] = InsertItem(o.tree, kFixedItems[i].parent < 0 ? 0 : o.fixed[kFixedItems[i].parent], kFixedItems[i].text);
    FillObjectItems(o.tree, o.fixed[kTasksItem], *o.root, kOptionsTaskList, o.tasks);
    FillObjectItems(o.tree, o.fixed[kProcessesItem], *o.root, kOptionsProcessList, o.processes);
    for (int i : kExpanded) SendMessageA(o.tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(o.fixed[i]));
    SendMessageA(o.tree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(o.images));
    for (HTREEITEM item = Next(o.tree, 0, TVGN_ROOT); item; item = Next(o.tree, item, TVGN_NEXT))
        SetSubtreeState(o.tree, item, 1);
    SendMessageA(o.tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(Next(o.tree, 0, TVGN_ROOT)));
}

void ArrangeControls(HWND dialog, const ExportOptions& o) {
    if (o.umlMode) {
        ShowWindow(GetDlgItem(dialog, kTreeFrame), SW_HIDE);
        CheckRadioButton(dialog, kOptionsActivityDiagram, kOptionsUseCase, kOptionsActivityDiagram);
        return;
    }
    for (int id : {kOptionsActivityDiagram, kOptionsUseCase, kOptionsGroup}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    HWND frame = GetDlgItem(dialog, kTreeFrame);
    RECT place;
    GetWindowRect(frame, &place);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&place), 2);
    MoveWindow(o.tree, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    ShowWindow(frame, SW_HIDE);
}

// The new state of a parent whose child changed to `changed`.
int ParentState(HWND tree, HTREEITEM parent, HTREEITEM child, int changed) {
    const int state = StateOf(tree, parent);
    const std::vector<HTREEITEM> children = ChildrenOf(tree, parent);
    if (changed == 2) return 2;
    if (changed == 1 && state == 2) {
        for (HTREEITEM c : children)
            if (StateOf(tree, c) != 1) return 2;
        return 1;
    }
    if (changed == 1 && state == 0) return Next(tree, child, TVGN_NEXT) || Next(tree, child, TVGN_PREVIOUS) ? 2 : 1;
    if (changed == 0 && (state == 1 || state == 2)) {
        for (HTREEITEM c : children)
            if (StateOf(tree, c) != 0) return 2;
        return 0;
    }
    return state;
}

void OnTreeClick(ExportOptions& o) {
    HTREEITEM item = o.keyItem;
    o.keyItem = 0;
    if (!item) {
        TVHITTESTINFO hit;
        GetCursorPos(&hit.pt);
        ScreenToClient(o.tree, &hit.pt);
        item = static_cast<HTREEITEM>(SendMessageA(o.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (!(hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMSTATEICON))) return;
    }
    if (!item) return;
    const int toggled = StateOf(o.tree, item) == 0 ? 1 : 0;
    SetState(o.tree, item, toggled);
    int changed = toggled;
    HTREEITEM child = item;
    for (HTREEITEM parent = Next(o.tree, item, TVGN_PARENT); parent; child = parent, parent = Next(o.tree, parent, TVGN_PARENT)) {
        changed = ParentState(o.tree, parent, child, changed);
        SetState(o.tree, parent, changed);
    }
    for (HTREEITEM c : ChildrenOf(o.tree, item)) SetSubtreeState(o.tree, c, toggled);
}

void OnOK(HWND dialog, ExportOptions& o) {
    SectionChoices& choices = o.root->Choices();
    for (int i = 0; i < kFixedCount; ++i)
        if (kFixedItems[i].sectionKind >= 0) choices.SetChoice(kFixedItems[i].sectionKind, StateOf(o.tree, o.fixed[i]));
    for (int kind : kAlwaysChosen) choices.SetChoice(kind, 1);
    for (const ObjectItem& t : o.tasks) t.object->SetSelected(StateOf(o.tree, t.item));
    bool anyProcess = false;
    for (const ObjectItem& p : o.processes) {
        const int state = StateOf(o.tree, p.item);
        p.object->SetSelected(state);
        anyProcess = anyProcess || state != 0;
    }
    if (o.umlMode && !anyProcess) {
        ShowXmlErrorBox(dialog, "At least one process should be selected.", nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    o.root->SetUmlKind(o.umlKind);
    EndDialog(dialog, IDOK);
}

LRESULT OnTreeNotify(HWND dialog, ExportOptions& o, const NMHDR* header) {
    if (header->code == NM_CLICK) {
        OnTreeClick(o);
        return 0;
    }
    if (header->code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey == VK_SPACE) {
        o.keyItem = Next(o.tree, 0, TVGN_CARET);
        OnTreeClick(o);
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
        return 1;
    }
    return 0;
}

INT_PTR ExportOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* o = reinterpret_cast<ExportOptions*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        o = reinterpret_cast<ExportOptions*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        o->keyItem = 0;
        o->tree = GetDlgItem(dialog, kTree);
        if (o->umlMode) o->umlKind = 1;
        ArrangeControls(dialog, *o);
        FillTree(*o);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!o || header->idFrom != static_cast<UINT_PTR>(kTree)) return FALSE;
        return OnTreeNotify(dialog, *o, header) != 0 ? TRUE : FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOptionsActivityDiagram: o->umlKind = 1; return TRUE;
        case kOptionsUseCase: o->umlKind = 0; return TRUE;
        case IDOK: OnOK(dialog, *o); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunExportOptionsDialog(XMLOrg& root, HWND owner) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(kOptionsTemplateId), kOptionsTemplate);
    ExportOptions options;
    options.root = &root;
    options.umlMode = root.GetUmlMode();
    options.images = MakeTickImages();
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCE(kOptionsTemplateId), owner, ExportOptionsProc,
                                           reinterpret_cast<LPARAM>(&options));
    if (options.images) ImageList_Destroy(options.images);
    return result;
}
